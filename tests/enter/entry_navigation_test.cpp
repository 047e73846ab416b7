/*
 * Checks where each exit key takes the user from an entry field, given the number of mats in use.
 * A table of single moves pins down the order for Enter, the wrap from bottom row to top and the
 * stops at the ends of a row. A sweep over the fields then makes sure that the second mat stays
 * out of reach when there is only one.
 */
#include "enter/entry_navigation.h"

#include <gtest/gtest.h>

namespace radon {
namespace {

using F = EntryField;
// fieldAfter returns no field when the entries are done and the confirmation question follows.
constexpr std::optional<F> kConfirmation = std::nullopt;

struct Move {
    F from;
    ExitKey key;
    int mats;
    std::optional<F> to;
};

TEST(EntryNavigation, KeysLeadBetweenTheFieldsInUse) {
    // Rows differ in their number of fields, so the column is matched: Length1, the middle of
    // three, goes up to MatCount and down to SlabLength, the left-hand fields.
    const Move moves[] = {
        // Enter runs through the fields in the order of the record, and ends at the question.
        {F::SlabLength, ExitKey::Enter, 1, F::SlabWidth},
        {F::Pressure, ExitKey::Enter, 1, F::MatCount},
        {F::MatWidth, ExitKey::Enter, 1, F::Position1},
        {F::Distance1, ExitKey::Enter, 1, kConfirmation},
        {F::Distance1, ExitKey::Enter, 2, F::Position2},
        {F::Distance2, ExitKey::Enter, 2, kConfirmation},
        // Up and down go round the rows in use.
        {F::SlabLength, ExitKey::Up, 1, F::Position1},
        {F::SlabLength, ExitKey::Up, 2, F::Position2},
        {F::SlabWidth, ExitKey::Up, 1, F::Distance1},
        {F::Position1, ExitKey::Down, 1, F::SlabLength},
        {F::Length1, ExitKey::Down, 1, F::SlabLength},
        {F::Distance1, ExitKey::Down, 1, F::SlabWidth},
        {F::Distance1, ExitKey::Down, 2, F::Distance2},
        {F::Distance2, ExitKey::Down, 2, F::SlabWidth},
        {F::MatCount, ExitKey::Down, 1, F::Position1},
        {F::MatWidth, ExitKey::Down, 1, F::Distance1},
        {F::Length1, ExitKey::Up, 1, F::MatCount},
        {F::Position2, ExitKey::Up, 2, F::Position1},
        // Left and right stay in the row and stop at its ends.
        {F::SlabLength, ExitKey::Left, 1, F::SlabLength},
        {F::SlabLength, ExitKey::Right, 1, F::SlabWidth},
        {F::SlabWidth, ExitKey::Right, 1, F::SlabWidth},
        {F::MatWidth, ExitKey::Left, 1, F::MatCount},
        {F::Length1, ExitKey::Left, 1, F::Position1},
        {F::Length1, ExitKey::Right, 1, F::Distance1},
        {F::Distance2, ExitKey::Right, 2, F::Distance2},
    };
    for (const Move& m : moves) {
        SCOPED_TRACE(testing::Message() << entryFieldDescription(m.from).label << ", key "
                                        << static_cast<int>(m.key) << ", " << m.mats << " mats");
        EXPECT_EQ(fieldAfter(m.from, m.key, m.mats), m.to);
    }
}

TEST(EntryNavigation, WithOneMatNoKeyLeadsIntoTheSecondMat) {
    for (EntryField from : allEntryFields()) {
        // A start in mat 2 is left out: with one mat, no move from the other fields gets there.
        if (matOfField(from) == 2) continue;
        for (ExitKey key : {ExitKey::Enter, ExitKey::Up, ExitKey::Down, ExitKey::Left, ExitKey::Right}) {
            const std::optional<EntryField> to = fieldAfter(from, key, 1);
            // An empty result is the confirmation, which belongs to no mat.
            if (to) {
                EXPECT_NE(matOfField(*to), 2) << entryFieldDescription(from).label;
            }
        }
    }
}

}  // namespace
}  // namespace radon
