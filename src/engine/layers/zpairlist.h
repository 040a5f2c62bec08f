#pragma once
// Objects kept in ascending order of a z key compared as unsigned 32 bits (so a z of -1
// sorts above every other); equal keys keep their order of insertion. Layer stacks keep
// their layers in one, sprite layers their sprites.

#include <algorithm>
#include <cstdint>
#include <vector>

namespace engine {

template <typename T>
class ZPairList {
public:
    struct Pair {
        T *object;
        uint32_t z;
    };

    // With owns set, DeleteAll and the destructor delete the objects.
    explicit ZPairList(bool owns) : owns_(owns) {}
    ~ZPairList() { DeleteAll(); }
    ZPairList(const ZPairList &) = delete;
    ZPairList &operator=(const ZPairList &) = delete;

    // Inserts after every pair whose z is not above z; returns the new pair's index.
    int Insert(T *object, uint32_t z) {
        if (pairs_.empty() || z >= pairs_.back().z) {
            pairs_.push_back({object, z});
            return static_cast<int>(pairs_.size()) - 1;
        }
        const auto at = std::upper_bound(pairs_.begin(), pairs_.end(), z,
                                         [](uint32_t key, const Pair &p) { return key < p.z; });
        const auto inserted = pairs_.insert(at, {object, z});
        return static_cast<int>(inserted - pairs_.begin());
    }

    // Removes the first pair holding object; false when there is none. Nothing is deleted.
    bool Remove(const T *object) {
        for (auto it = pairs_.begin(); it != pairs_.end(); ++it) {
            if (it->object != object) continue;
            pairs_.erase(it);
            return true;
        }
        return false;
    }

    bool Contains(const T *object) const {
        return std::any_of(pairs_.begin(), pairs_.end(), [object](const Pair &p) { return p.object == object; });
    }

    // Empties the list, deleting the objects when the list owns them.
    void DeleteAll() {
        std::vector<Pair> pairs;
        pairs.swap(pairs_);
        if (owns_)
            for (Pair &p : pairs) delete p.object;
    }

    int Count() const { return static_cast<int>(pairs_.size()); }
    const Pair &operator[](int i) const { return pairs_[static_cast<size_t>(i)]; }
    typename std::vector<Pair>::const_iterator begin() const { return pairs_.begin(); }
    typename std::vector<Pair>::const_iterator end() const { return pairs_.end(); }

private:
    std::vector<Pair> pairs_;
    bool owns_;
};

}  // namespace engine
