#pragma once

// Enumerations that are stored and exchanged by their raw strings share one
// table form: each case with its raw value, title and blurb, in declared order.
// Specialise EnumTable<E> with a `static constexpr std::array entries`; the free
// functions below then give rawValue, title, blurb, allCases and fromRaw.

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

namespace hushnow {

template <typename E>
struct EnumEntry {
    E value;
    std::string_view raw;
    std::string_view title;
    std::string_view blurb;
};

template <typename E>
struct EnumTable;  // specialised next to each enumeration

template <typename E>
concept TabledEnum = requires {
    EnumTable<E>::entries;
};

template <TabledEnum E>
constexpr const EnumEntry<E>& enumEntry(E e) {
    for (const auto& entry : EnumTable<E>::entries)
        if (entry.value == e) return entry;
    return EnumTable<E>::entries.front();  // unreachable for a declared case
}

template <TabledEnum E>
constexpr std::string_view rawValue(E e) {
    return enumEntry(e).raw;
}

template <TabledEnum E>
constexpr std::string_view title(E e) {
    return enumEntry(e).title;
}

template <TabledEnum E>
constexpr std::string_view blurb(E e) {
    return enumEntry(e).blurb;
}

template <TabledEnum E>
constexpr auto allCases() {
    constexpr auto& entries = EnumTable<E>::entries;
    std::array<E, entries.size()> cases{};
    for (std::size_t i = 0; i < entries.size(); ++i) cases[i] = entries[i].value;
    return cases;
}

// Exact, case-sensitive match; no value when nothing matches.
template <TabledEnum E>
constexpr std::optional<E> fromRaw(std::string_view raw) {
    for (const auto& entry : EnumTable<E>::entries)
        if (entry.raw == raw) return entry.value;
    return std::nullopt;
}

}  // namespace hushnow
