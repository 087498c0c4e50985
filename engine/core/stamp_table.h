#pragma once
// A dense table of 64-bit stamps with one place per living holder (a transform's version, an
// agent's destination stamp), so that a pass over many holders that only asks "did it change
// since I looked?" reads 8 bytes a holder, close together, instead of each holder's memory.
//
// A place is its holder's for the holder's life. A place given back reads 0 until a later
// holder takes it; the holders' stamps only grow, so a new holder's stamp is newer than any
// handed out before and whoever kept a stale place sees a change, never none. Places given back
// are taken again first (the last one first), and the table never shrinks, so a place once
// handed out stays readable. Main thread only.
#include <cstdint>
#include <vector>

namespace engine {

class StampTable {
public:
    // The one table of the holders of type `Holder`. Never freed: a holder in static storage
    // may go after every other static has.
    template <class Holder>
    static StampTable& Of() {
        static StampTable* table = new StampTable;
        return *table;
    }

    // Takes a place and writes `stamp` there. May move the storage: re-read data() after.
    std::uint32_t take(unsigned long long stamp) {
        std::uint32_t place;
        if (!free_.empty()) {
            place = free_.back();
            free_.pop_back();
        } else {
            place = static_cast<std::uint32_t>(stamps_.size());
            stamps_.push_back(0);
        }
        stamps_[place] = stamp;
        return place;
    }
    // Precondition: `place` came from take() and was not given back since.
    void give(std::uint32_t place) {
        stamps_[place] = 0;
        free_.push_back(place);
    }
    unsigned long long at(std::uint32_t place) const { return stamps_[place]; }
    // Places 0 .. size()-1, where holders write their new stamps; valid until the next take().
    unsigned long long* data() { return stamps_.data(); }
    std::uint32_t size() const { return static_cast<std::uint32_t>(stamps_.size()); }

private:
    std::vector<unsigned long long> stamps_;
    std::vector<std::uint32_t> free_;
};

}  // namespace engine
