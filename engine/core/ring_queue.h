#pragma once
// A first-in, first-out queue over a ring that keeps its storage: once it has held N elements at
// one time, queueing and taking more never allocates (std::deque frees and makes a block every
// few elements as a queue moves through it). Taking an element resets its slot, so what the
// element holds is released at once. Addresses of elements change when the ring grows.
#include <cstddef>
#include <utility>
#include <vector>

namespace engine {

template <class T>
class RingQueue {
  public:
    RingQueue() = default;
    // Room for `capacity` elements from the start (rounded up to a power of two).
    explicit RingQueue(std::size_t capacity) {
        std::size_t size = 1;
        while (size < capacity)
            size *= 2;
        if (capacity > 0)
            m_Slots.resize(size);
    }

    bool empty() const noexcept { return m_Count == 0; }
    std::size_t size() const noexcept { return m_Count; }
    std::size_t capacity() const noexcept { return m_Slots.size(); }

    T& front() noexcept { return m_Slots[m_Head]; }
    const T& front() const noexcept { return m_Slots[m_Head]; }

    void push_back(T value) {
        if (m_Count == m_Slots.size())
            Grow();
        m_Slots[(m_Head + m_Count) & (m_Slots.size() - 1)] = std::move(value);
        ++m_Count;
    }

    void pop_front() {
        [[maybe_unused]] T taken = std::exchange(m_Slots[m_Head], T{});
        m_Head = (m_Head + 1) & (m_Slots.size() - 1);
        --m_Count;
        // `taken` is released here, after the queue is consistent again: its release may run
        // code that reads the queue.
    }

    // Empties the queue; the storage stays.
    void clear() {
        while (!empty())
            pop_front();
    }

  private:
    // Doubles the ring (a power of two, so positions wrap with a mask), the elements in order
    // from the start.
    void Grow() {
        std::vector<T> grown(m_Slots.empty() ? 4 : m_Slots.size() * 2);
        for (std::size_t i = 0; i < m_Count; ++i)
            grown[i] = std::move(m_Slots[(m_Head + i) & (m_Slots.size() - 1)]);
        m_Slots = std::move(grown);
        m_Head = 0;
    }

    std::vector<T> m_Slots;
    std::size_t m_Head = 0;
    std::size_t m_Count = 0;
};

}  // namespace engine
