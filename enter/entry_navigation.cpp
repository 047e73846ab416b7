#include "enter/entry_navigation.h"

namespace radon {

namespace {

using F = EntryField;

struct Moves {
    F up, down, left, right;
    std::optional<F> enter;
};

// The moves with two mats; the second mat's row is left out below when there is one.
Moves movesWithTwoMats(F field) {
    switch (field) {
        case F::SlabLength:
            return {F::Position2, F::Permeability, F::SlabLength, F::SlabWidth, F::SlabWidth};
        case F::SlabWidth:
            return {F::Distance2, F::Pressure, F::SlabLength, F::SlabWidth, F::Permeability};
        case F::Permeability:
            return {F::SlabLength, F::MatCount, F::Permeability, F::Pressure, F::Pressure};
        case F::Pressure:
            return {F::SlabWidth, F::MatWidth, F::Permeability, F::Pressure, F::MatCount};
        case F::MatCount:
            return {F::Permeability, F::Position1, F::MatCount, F::MatCount, F::MatWidth};
        case F::MatWidth:
            return {F::Pressure, F::Distance1, F::MatCount, F::MatWidth, F::Position1};
        case F::Position1:
            return {F::MatCount, F::Position2, F::Position1, F::Position1, F::Length1};
        case F::Length1:
            return {F::MatCount, F::Length2, F::Position1, F::Distance1, F::Distance1};
        case F::Distance1:
            return {F::MatWidth, F::Distance2, F::Length1, F::Distance1, F::Position2};
        case F::Position2:
            return {F::Position1, F::SlabLength, F::Position2, F::Position2, F::Length2};
        case F::Length2:
            return {F::Length1, F::SlabLength, F::Position2, F::Distance2, F::Distance2};
        case F::Distance2:
            break;
    }
    return {F::Distance1, F::SlabWidth, F::Length2, F::Distance2, std::nullopt};
}

// With one mat a move into the second mat's row goes where it would go from that row.
std::optional<F> withoutSecondMat(std::optional<F> target, ExitKey key) {
    if (!target || matOfField(*target) != 2) return target;
    switch (key) {
        case ExitKey::Up:  // from the slab row, round to the first mat
            return *target == F::Position2 ? F::Position1 : F::Distance1;
        case ExitKey::Down:  // from the first mat, round to the slab
            return movesWithTwoMats(*target).down;
        default:  // Enter after the first mat's distance
            return std::nullopt;
    }
}

}  // namespace

std::optional<EntryField> fieldAfter(EntryField field, ExitKey key, int mats) {
    const Moves moves = movesWithTwoMats(field);
    std::optional<F> target;
    switch (key) {
        case ExitKey::Up:
            target = moves.up;
            break;
        case ExitKey::Down:
            target = moves.down;
            break;
        case ExitKey::Left:
            target = moves.left;
            break;
        case ExitKey::Right:
            target = moves.right;
            break;
        case ExitKey::Enter:
            target = moves.enter;
            break;
    }
    return mats == 2 ? target : withoutSecondMat(target, key);
}

}  // namespace radon
