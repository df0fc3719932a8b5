#pragma once
// Pools of reusable objects: idle objects wait on a last-in first-out stack and new ones are made
// only when the stack is empty. Nothing is destroyed by a pool. Engine objects are held by handle
// (absent once destroyed), framework objects that derive from engine::RcObject by engine::Rc,
// other plain classes by value.
#include <algorithm>
#include <concepts>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/exceptions.h"
#include "engine/core/object.h"
#include "engine/core/rc.h"
#include "engine/core/scene_object.h"

namespace Kelm::Framework::ObjectPooling {

namespace detail {
template <class T>
struct PoolItemOf {
    using type = T;
};
template <class T>
requires std::derived_from<T, engine::Object>
struct PoolItemOf<T> {
    using type = engine::Ref<T>;
};
template <class T>
requires std::derived_from<T, engine::RcObject>
struct PoolItemOf<T> {
    using type = engine::Rc<T>;
};
}  // namespace detail

// How a pool of T holds one of its objects.
template <class T>
using PoolItem = typename detail::PoolItemOf<T>::type;

template <class T>
class BaseObjectPool {
  public:
    using Item = PoolItem<T>;

    virtual ~BaseObjectPool() = default;

    // The newest idle object, or a new one when none is idle.
    Item GetObject() {
        std::optional<Item> idle = PopIdle();
        Item item = idle ? std::move(*idle) : CreateObject();
        DoOnGetObject(item);
        return item;
    }
    // Puts the object on the stack; an object pooled twice is on it twice.
    void PoolObject(Item item) {
        m_Pool.push_back(item);
        DoOnPoolObject(item);
    }
    // Makes count new objects and pools them; nothing for a count of 0 or less.
    void FillPool(int count) {
        for (int i = 0; i < count; ++i)
            PoolObject(CreateObject());
    }
    void FillPool(const std::vector<Item>& items) {
        for (const Item& item : items)
            PoolObject(item);
    }

  protected:
    // An empty stack with room for capacity objects. The capacity is no limit, only a hint, so
    // an authored capacity far beyond any real pool reserves no more than kMaxReserved.
    explicit BaseObjectPool(int capacity) {
        if (capacity < 0)
            throw engine::ArgumentOutOfRangeException("capacity", "Non-negative number required.");
        m_Pool.reserve(static_cast<size_t>(std::min(capacity, kMaxReserved)));
    }
    // A stack of the items in order, so the last one is taken first; the pool hook does not run.
    explicit BaseObjectPool(std::vector<Item> initialItems) : m_Pool(std::move(initialItems)) {}

    virtual Item CreateObject() = 0;
    // Run on an object that leaves the pool, and on one that enters it.
    virtual void DoOnGetObject(const Item&) {}
    virtual void DoOnPoolObject(const Item&) {}

    std::vector<Item> m_Pool;  // the top of the stack is the back

  private:
    static constexpr int kMaxReserved = 4096;

    // An engine object destroyed while it was idle is dropped rather than handed out.
    std::optional<Item> PopIdle() {
        while (!m_Pool.empty()) {
            Item item = std::move(m_Pool.back());
            m_Pool.pop_back();
            if constexpr (std::derived_from<T, engine::Object>) {
                if (!item)
                    continue;
            }
            return item;
        }
        return std::nullopt;
    }
};

// A pool of plain objects made by their parameterless constructor.
template <class T>
requires std::default_initializable<T>
class ObjectPool : public BaseObjectPool<T> {
  public:
    using Item = typename BaseObjectPool<T>::Item;
    explicit ObjectPool(int capacity) : BaseObjectPool<T>(capacity) {}
    explicit ObjectPool(std::vector<Item> initialItems)
        : BaseObjectPool<T>(std::move(initialItems)) {}

  protected:
    Item CreateObject() override {
        if constexpr (std::derived_from<T, engine::RcObject>)
            return engine::MakeRc<T>();
        else
            return T{};
    }
};

// A pool of copies of a template: a scene object or a component (which copies its object).
template <class T>
requires std::derived_from<T, engine::Object>
class TemplateObjectPool : public BaseObjectPool<T> {
  public:
    using Item = typename BaseObjectPool<T>::Item;

    TemplateObjectPool(int capacity, T* templateObject, std::string initialName)
        : BaseObjectPool<T>(capacity),
          m_Template(templateObject),
          m_InitialName(std::move(initialName)) {}
    TemplateObjectPool(std::vector<Item> initialItems, T* templateObject, std::string initialName)
        : BaseObjectPool<T>(std::move(initialItems)),
          m_Template(templateObject),
          m_InitialName(std::move(initialName)) {}

    engine::Ref<T> m_Template;
    // The name given to an object that leaves the pool; empty keeps its name.
    std::string m_InitialName;
    // Whether a new copy keeps the template's world pose.
    bool m_WorldTransformStays = false;

  protected:
    Item CreateObject() override {
        T* original = m_Template.Get();
        if (original == nullptr)
            throw engine::InvalidOperationException(
                "The template of the pool is missing. Assign the template before using the pool.");
        return Item(engine::Instantiate(original, nullptr, m_WorldTransformStays));
    }
    void DoOnGetObject(const Item& item) override {
        if (!m_InitialName.empty())
            item->SetName(m_InitialName);
    }
};

}  // namespace Kelm::Framework::ObjectPooling
