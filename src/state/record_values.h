// record_values.h — copying the game record value by value.
//
// A whole copy of a record copies the padding between its members too, and that padding holds
// whatever was on the stack when a member was built from a temporary: two runs in the same state
// can differ there. Whatever must see values only (the recorded runs' checks) copies through
// copyValues(), which writes members and never padding, into a record zeroed once.
//
// copyValues() exists for every struct of state/game.h; the build writes them from that header
// (tools/record_values), so a member added there is copied without further work.
#pragma once

#include <cstddef>
#include <cstring>
#include <type_traits>

struct Game;
void copyValues(Game& to, const Game& from);

// One member: scalars by assignment, arrays of scalars whole (no padding between them), arrays of
// records element by element, records through their copyValues().
template <class T> void copyValue(T& to, const T& from) {
    if constexpr (std::is_array_v<T>) {
        if constexpr (std::is_scalar_v<std::remove_all_extents_t<T>>)
            std::memcpy(&to, &from, sizeof(T));
        else
            for (std::size_t i = 0; i < std::extent_v<T>; ++i) copyValue(to[i], from[i]);
    } else if constexpr (std::is_class_v<T>) {
        copyValues(to, from);
    } else {
        to = from;
    }
}
