/*
 * Both setters go through set, which compares both texts before storing them. It then emits a
 * signal for each part that changed, plus one combined changed signal.
 */
#include "app/ui/controls/InfoHint.h"

namespace hushnow {

InfoHint::InfoHint(QObject* parent) : QObject(parent) {}

void InfoHint::setTitle(std::optional<QString> title) { set(std::move(title), detail_); }

void InfoHint::setDetail(std::optional<QString> detail) { set(title_, std::move(detail)); }

void InfoHint::set(std::optional<QString> title, std::optional<QString> detail) {
    // The differences are taken before the moves, because the moved-from arguments can no longer
    // be compared; equal values emit nothing.
    const bool titleDiffers = title != title_;
    const bool detailDiffers = detail != detail_;
    title_ = std::move(title);
    detail_ = std::move(detail);
    if (titleDiffers) emit titleChanged();
    if (detailDiffers) emit detailChanged();
    if (titleDiffers || detailDiffers) emit changed();
}

}  // namespace hushnow
