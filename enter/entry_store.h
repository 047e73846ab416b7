#pragma once

#include "model/mat_inputs.h"

namespace radon {

class DataFiles;

enum class EntryStoreResult {
    Stored,
    InputsNotStored,  // MATSIM.TMP is as it was
    FlagsNotStored,   // MATSIM.TMP holds the new inputs, FLAG.TMP is as it was
};

// Confirmed inputs: MATSIM.TMP, then FLAG.TMP (-1, -1) so that the mat program takes them for its
// next analysis without asking. Each file is written whole or not at all.
EntryStoreResult storeEnteredInputs(DataFiles& files, const MatInputs& inputs);

// Leaving without inputs: FLAG.TMP with skipTitle -1 and dataReady 0, so that the mat program
// offers the default inputs next, whatever the flags held before (a record that failed its check
// would otherwise be refused again); MATSIM.TMP is not touched. False when FLAG.TMP could not be
// written.
bool storeFlagsKeepingInputs(DataFiles& files);

}  // namespace radon
