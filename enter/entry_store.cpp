/*
 * Stores confirmed inputs as two files in a fixed order; on leaving without inputs, it rewrites
 * the flags alone.
 */
#include "enter/entry_store.h"

#include "records/handover_flags.h"
#include "records/mat_inputs_record.h"

namespace radon {

namespace {

constexpr std::int16_t kYes = -1;
constexpr std::int16_t kNo = 0;

}  // namespace

EntryStoreResult storeEnteredInputs(DataFiles& files, const MatInputs& inputs) {
    // Inputs go first: were the flags written first, a failure here would leave dataReady set for
    // the earlier inputs.
    if (!writeMatInputs(files, inputs)) return EntryStoreResult::InputsNotStored;
    if (!writeHandoverFlags(files, HandoverFlags{kYes, kYes})) return EntryStoreResult::FlagsNotStored;
    return EntryStoreResult::Stored;
}

bool storeFlagsKeepingInputs(DataFiles& files) {
    return writeHandoverFlags(files, HandoverFlags{kYes, kNo});
}

}  // namespace radon
