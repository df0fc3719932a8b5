#pragma once
// Resource tests: a real preferences file in a temporary folder, assets whose authored fields are
// set before the engine enables them, and a journal of change events.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>
#include "engine/core/data_asset.h"
#include "engine/core/text.h"
#include "engine/data/preferences.h"

#include "engine/core/type_info.h"
#include "tests/framework/foundation/foundation_test_support.h"

namespace foundation_test {

class ResourceTest : public FoundationTest {
  protected:
    void SetUp() override {
        FoundationTest::SetUp();
        const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
        m_Folder = std::filesystem::temp_directory_path() /
                   (std::string("kelm-resources-") + info->test_suite_name() + "-" + info->name() +
                    "-" + std::to_string(::getpid()));
        std::filesystem::remove_all(m_Folder);
        std::filesystem::create_directories(m_Folder);
        m_Path = m_Folder / "preferences.json";
        engine::Preferences::Open(m_Path);
    }
    void TearDown() override {
        FoundationTest::TearDown();
        std::filesystem::remove_all(m_Folder);
    }

    // What the file on disk holds after the end-of-frame save, read by a store of its own.
    engine::PreferenceEntries OnDisk() const {
        engine::Preferences::SaveIfDirty();
        engine::PreferencesStore store;
        store.OpenReadOnly(m_Path);
        return store.Entries();
    }

    std::filesystem::path m_Folder;
    std::filesystem::path m_Path;
};

// A resource of type R whose authored fields are set by `setup` in its constructor, that is
// before the engine enables it, as loading an authored asset does. It reports R's own type, so
// log texts name R.
template <class R>
class Authored : public R {
  public:
    Authored() {
        if (Setup())
            Setup()(*this);
    }
    const engine::TypeInfo& GetType() const override { return engine::TypeOf<R>(); }
    static std::function<void(R&)>& Setup() {
        static std::function<void(R&)> setup;
        return setup;
    }
};

template <class R>
R* MakeResource(std::string name, std::function<void(R&)> setup = {}) {
    Authored<R>::Setup() = std::move(setup);
    R* resource = engine::DataAsset::Create<Authored<R>>(std::move(name));
    Authored<R>::Setup() = nullptr;
    return resource;
}

// Writes each change event as the text of its values.
struct ChangeJournal {
    std::vector<std::string> lines;
    template <class... T>
    void Changed(T... values) {
        std::string line;
        ((line += (line.empty() ? "" : " ") + engine::ToText(values)), ...);
        lines.push_back(line);
    }
    std::vector<std::string> Take() { return std::exchange(lines, {}); }
};

}  // namespace foundation_test
