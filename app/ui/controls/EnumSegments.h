#pragma once

#include "app/ui/controls/ValueFormats.h"
#include "dsp/Enumeration.h"

#include <QStringList>

#include <optional>

namespace hushnow {

// A segmented picker over an enumeration: one segment per case in declared
// order, labelled with the case's title.
template <TabledEnum E>
QStringList segmentTitles() {
    QStringList titles;
    for (E e : allCases<E>()) titles << ValueFormats::text(title(e));
    return titles;
}

template <TabledEnum E>
int segmentIndex(E value) {
    const auto cases = allCases<E>();
    for (std::size_t i = 0; i < cases.size(); ++i)
        if (cases[i] == value) return static_cast<int>(i);
    return -1;
}

template <TabledEnum E>
std::optional<E> segmentValue(int index) {
    const auto cases = allCases<E>();
    if (index < 0 || index >= static_cast<int>(cases.size())) return std::nullopt;
    return cases[static_cast<std::size_t>(index)];
}

}  // namespace hushnow
