#pragma once
// The engine's growable arrays. Storage comes from the engine allocator and grows to
// capacity + capacity / 4 + 2 whenever it is full (0, 2, 4, 7, 10, 14, 19, ...).
//   PtrArray<T>:    pointers; when it owns them, removing or clearing deletes them.
//   RecordArray<T>: trivially copyable records stored by value.

#include <cstring>
#include <type_traits>

#include "engine/core/memory.h"

namespace engine {

inline int GrownCapacity(int capacity) { return capacity + capacity / 4 + 2; }

template <typename T>
class RecordArray {
    static_assert(std::is_trivially_copyable_v<T>, "records are moved as bytes");

public:
    RecordArray() = default;
    RecordArray(const RecordArray &) = delete;
    RecordArray &operator=(const RecordArray &) = delete;
    ~RecordArray() { Clear(); }

    // Appends a copy; returns its index.
    int Add(const T &record) { return Insert(count_, record); }
    // Puts a copy at index (0..count), moving the later records up.
    int Insert(int index, const T &record) {
        Reserve(count_ + 1);
        std::memmove(static_cast<void *>(data_ + index + 1), data_ + index, sizeof(T) * (count_ - index));
        data_[index] = record;
        ++count_;
        return index;
    }
    // Callers pass 0 <= index < Count().
    void RemoveAt(int index) {
        std::memmove(static_cast<void *>(data_ + index), data_ + index + 1, sizeof(T) * (count_ - index - 1));
        --count_;
    }
    // Frees the storage.
    void Clear() {
        Free(data_);
        data_ = nullptr;
        count_ = capacity_ = 0;
    }

    int Count() const { return count_; }
    int Capacity() const { return capacity_; }
    T &operator[](int i) { return data_[i]; }
    const T &operator[](int i) const { return data_[i]; }
    T *begin() { return data_; }
    T *end() { return data_ + count_; }
    const T *begin() const { return data_; }
    const T *end() const { return data_ + count_; }

private:
    void Reserve(int needed) {
        if (needed <= capacity_) return;
        capacity_ = GrownCapacity(capacity_);
        data_ = static_cast<T *>(Reallocate(data_, static_cast<int>(sizeof(T)) * capacity_));
    }

    T *data_ = nullptr;
    int count_ = 0;
    int capacity_ = 0;
};

template <typename T>
class PtrArray {
public:
    explicit PtrArray(bool owns = true) : owns_(owns) {}
    PtrArray(const PtrArray &) = delete;
    PtrArray &operator=(const PtrArray &) = delete;
    ~PtrArray() { Clear(); }

    int Add(T *element) { return items_.Add(element); }
    int Insert(int index, T *element) { return items_.Insert(index, element); }
    // Deletes the element when the array owns it; callers pass 0 <= index < Count().
    void RemoveAt(int index) {
        if (owns_) delete items_[index];
        items_.RemoveAt(index);
    }
    // Takes the element out without deleting it.
    T *Detach(int index) {
        T *element = items_[index];
        items_.RemoveAt(index);
        return element;
    }
    // Deletes every element when owning, then frees the storage.
    void Clear() {
        if (owns_)
            for (T *element : items_) delete element;
        items_.Clear();
    }
    int IndexOf(const T *element) const {
        for (int i = 0; i < items_.Count(); ++i)
            if (items_[i] == element) return i;
        return -1;
    }

    bool Owns() const { return owns_; }
    int Count() const { return items_.Count(); }
    int Capacity() const { return items_.Capacity(); }
    T *operator[](int i) const { return items_[i]; }
    T *const *begin() const { return items_.begin(); }
    T *const *end() const { return items_.end(); }

private:
    RecordArray<T *> items_;
    bool owns_;
};

}  // namespace engine
