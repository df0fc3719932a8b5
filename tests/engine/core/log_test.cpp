/*
 * Checks which sink receives a log call, what a stored entry keeps, and how exceptions turn into
 * text. A CapturingLogSink takes over logging from its construction until its scope ends, so the
 * Log tests declare one before logging and then read the entries back. An entry can point at a
 * context object, and one test destroys that object to see what the entry still reports. The
 * exception test needs no sink, because it reads the messages straight from the exception objects.
 */
#include "engine/core/log.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/exceptions.h"
#include "tests/engine/test_object.h"

namespace engine_test {
// Lives in a named namespace because the expected log text contains the qualified type name,
// "engine_test.CustomFailure"; moving or renaming it changes that text.
class CustomFailure : public engine::Exception {
  public:
    using Exception::Exception;
};
}  // namespace engine_test

namespace {
using engine::CapturingLogSink;
using engine::Log;
using engine::LogLevel;
using engine_test::TestObject;

TEST(Log, CapturesEntriesWithLevelsInOrder) {
    CapturingLogSink sink;
    Log::Info("one");
    Log::Warning("two");
    Log::Error("three");
    Log::Error("four");
    // Asserted rather than expected, because the lines below index into the entries and must not
    // run on a shorter list.
    ASSERT_EQ(sink.Entries().size(), 4u);
    EXPECT_EQ(sink.Entries()[0].level, LogLevel::Info);
    EXPECT_EQ(sink.Entries()[1].message, "two");
    EXPECT_EQ(sink.Messages(LogLevel::Error), (std::vector<std::string>{"three", "four"}));
    EXPECT_EQ(sink.Count(LogLevel::Error), 2u);
    // Error and Exception are separate levels: two errors were logged, yet the exception count
    // stays at zero.
    EXPECT_EQ(sink.Count(LogLevel::Exception), 0u);
    EXPECT_FALSE(sink.Entries()[0].hasContext);
    sink.Clear();
    EXPECT_TRUE(sink.Entries().empty());
}

TEST(Log, ExceptionsAreWrittenAsTypeAndMessage) {
    CapturingLogSink sink;
    Log::Exception(engine_test::CustomFailure("it broke"));
    Log::Exception(std::runtime_error("plain"));
    EXPECT_EQ(sink.Messages(LogLevel::Exception),
              (std::vector<std::string>{"engine_test.CustomFailure: it broke",
                                        "std.runtime_error: plain"}));
    EXPECT_EQ(engine::ExceptionText(engine::ArgumentNullException("target")),
              "engine.ArgumentNullException: Value cannot be null. (Parameter 'target')");
}

TEST(Log, NestedSinksCaptureInTurnAndRestoreTheOuterOne) {
    CapturingLogSink outer;
    Log::Info("to outer");
    {
        CapturingLogSink inner;
        Log::Info("to inner");
        EXPECT_EQ(inner.Entries().size(), 1u);
        {
            // An echoing sink keeps the entry and also hands it to the sink it replaced. The
            // warning therefore reaches inner, but goes no further because inner does not echo,
            // which is why outer counts no warnings at the end.
            CapturingLogSink echoing;
            echoing.SetEcho(true);
            Log::Warning("to both");
        }
        EXPECT_EQ(inner.Messages(LogLevel::Warning), (std::vector<std::string>{"to both"}));
    }
    Log::Info("outer again");
    EXPECT_EQ(outer.Messages(LogLevel::Info),
              (std::vector<std::string>{"to outer", "outer again"}));
    EXPECT_EQ(outer.Count(LogLevel::Warning), 0u);
}

TEST(Log, ContextObjectIsKeptOnlyWhileAlive) {
    CapturingLogSink sink;
    auto* object = new TestObject("Speaker");
    Log::Warning("with context", object);
    ASSERT_EQ(sink.Entries().size(), 1u);
    const engine::LogEntry& entry = sink.Entries()[0];
    EXPECT_TRUE(entry.hasContext);
    EXPECT_EQ(entry.context.Get(), object);

    // Marking ends the object's life while its memory still exists, so the two ways of being gone,
    // marked and deleted, are checked one after the other.
    object->MarkDestroyedForTest();
    EXPECT_EQ(entry.context.Get(), nullptr);
    delete object;
    EXPECT_EQ(entry.context.Get(), nullptr);  // the entry outlives the object safely
    EXPECT_TRUE(entry.hasContext);

    // A context already destroyed when the entry is written: recorded as given, but absent.
    TestObject dead("Dead");
    dead.MarkDestroyedForTest();
    Log::Error("late", &dead);
    EXPECT_TRUE(sink.Entries()[1].hasContext);
    EXPECT_FALSE(sink.Entries()[1].context);
}

TEST(Exceptions, MessagesAndParameterNames) {
    engine::ArgumentNullException nullArg("listener");
    EXPECT_STREQ(nullArg.what(), "Value cannot be null. (Parameter 'listener')");
    EXPECT_EQ(nullArg.ParamName(), "listener");

    engine::ArgumentException arg("Bad value.", "count");
    EXPECT_STREQ(arg.what(), "Bad value. (Parameter 'count')");
    EXPECT_EQ(arg.ParamName(), "count");
    EXPECT_STREQ(engine::ArgumentException("Bad value.").what(), "Bad value.");

    engine::ArgumentOutOfRangeException range("index");
    EXPECT_STREQ(range.what(),
                 "Specified argument was out of the range of valid values. (Parameter 'index')");
    // The argument order differs between the types: here the parameter name comes first and the
    // message second, while ArgumentException takes the message first.
    EXPECT_STREQ(engine::ArgumentOutOfRangeException("n", "Too big.").what(),
                 "Too big. (Parameter 'n')");
    EXPECT_STREQ(engine::IndexOutOfRangeException().what(),
                 "Index was outside the bounds of the array.");
    EXPECT_STREQ(engine::NullReferenceException().what(),
                 "Object reference not set to an instance of an object.");

    // The standard roles are catchable through their bases.
    EXPECT_THROW(throw engine::ArgumentNullException("x"), engine::ArgumentException);
    EXPECT_THROW(throw engine::KeyNotFoundException("k"), engine::Exception);
    EXPECT_THROW(throw engine::InvalidCastException("c"), std::exception);
}

}  // namespace
