#pragma once
// Lists lent for the length of a call and reused afterwards, so that a call that needs a working
// list in every frame allocates nothing once the list has grown to its size. A call made while an
// outer call holds a loan (a callback that sends again) borrows a list of its own.
#include <cstddef>
#include <memory>
#include <vector>

namespace engine {

template <class T>
class ScratchList {
  public:
    // An empty list, emptied again (its elements destroyed) when the loan ends.
    class Loan {
      public:
        Loan() : m_List(Take()) {}
        ~Loan() {
            m_List.clear();
            --Depth();
        }
        Loan(const Loan&) = delete;
        Loan& operator=(const Loan&) = delete;
        std::vector<T>& operator*() const { return m_List; }
        std::vector<T>* operator->() const { return &m_List; }

      private:
        std::vector<T>& m_List;
    };

  private:
    static std::vector<std::unique_ptr<std::vector<T>>>& Lists() {
        static std::vector<std::unique_ptr<std::vector<T>>> lists;
        return lists;
    }
    static std::size_t& Depth() {
        static std::size_t depth = 0;
        return depth;
    }
    static std::vector<T>& Take() {
        auto& lists = Lists();
        std::size_t& depth = Depth();
        if (depth == lists.size())
            lists.push_back(std::make_unique<std::vector<T>>());
        return *lists[depth++];
    }
};

}  // namespace engine
