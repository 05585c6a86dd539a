// The list view's rows: each row record lives in its own allocation and the list holds
// them in order. A row record is large (several hundred bytes with its strings and
// buttons), so reordering the list - a sort of 100,000 rows - moves pointers, not
// records. It reads like a vector of records: indexes, iterators and insertion by
// position give the records themselves, and a copy is deep.
#pragma once

#include <cstddef>
#include <iterator>
#include <memory>
#include <vector>

namespace sonivex {

template <class T>
class RowStore {
    using Slots = std::vector<std::unique_ptr<T>>;

    template <class Value, class Base>
    class Iter {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = std::remove_const_t<Value>;
        using difference_type = std::ptrdiff_t;
        using pointer = Value*;
        using reference = Value&;

        Iter() = default;
        explicit Iter(Base at) : at_(at) {}
        reference operator*() const { return **at_; }
        pointer operator->() const { return at_->get(); }
        Iter& operator++() { return ++at_, *this; }
        Iter& operator--() { return --at_, *this; }
        Iter operator++(int) { return Iter(at_++); }
        Iter operator+(difference_type n) const { return Iter(at_ + n); }
        Iter operator-(difference_type n) const { return Iter(at_ - n); }
        difference_type operator-(const Iter& other) const { return at_ - other.at_; }
        bool operator==(const Iter& other) const = default;
        Base base() const { return at_; }

    private:
        Base at_{};
    };

public:
    using iterator = Iter<T, typename Slots::iterator>;
    using const_iterator = Iter<const T, typename Slots::const_iterator>;

    RowStore() = default;
    RowStore(RowStore&&) noexcept = default;
    RowStore& operator=(RowStore&&) noexcept = default;
    RowStore(const RowStore& other) {
        slots_.reserve(other.slots_.size());
        for (const auto& row : other.slots_) slots_.push_back(std::make_unique<T>(*row));
    }
    RowStore& operator=(const RowStore& other) {
        if (this != &other) *this = RowStore(other);
        return *this;
    }

    std::size_t size() const { return slots_.size(); }
    bool empty() const { return slots_.empty(); }
    void reserve(std::size_t n) { slots_.reserve(n); }
    T& operator[](std::size_t i) { return *slots_[i]; }
    const T& operator[](std::size_t i) const { return *slots_[i]; }
    T& back() { return *slots_.back(); }

    iterator begin() { return iterator(slots_.begin()); }
    iterator end() { return iterator(slots_.end()); }
    const_iterator begin() const { return const_iterator(slots_.begin()); }
    const_iterator end() const { return const_iterator(slots_.end()); }

    T& emplace_back() { return *slots_.emplace_back(std::make_unique<T>()); }
    iterator insert(iterator at, T&& row) {
        return iterator(slots_.insert(at.base(), std::make_unique<T>(std::move(row))));
    }
    iterator erase(iterator at) { return iterator(slots_.erase(at.base())); }

    // Puts the records in a new order: place i takes the record that was at sourceOf[i],
    // which must name every place once.
    void reorder(const std::vector<int>& sourceOf) {
        Slots next;
        next.reserve(slots_.size());
        for (int from : sourceOf) next.push_back(std::move(slots_[static_cast<std::size_t>(from)]));
        slots_ = std::move(next);
    }

private:
    Slots slots_;
};

}  // namespace sonivex
