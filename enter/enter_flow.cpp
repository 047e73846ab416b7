/*
 * Passes the stored or default inputs through startingChoices to the entry screen, then starts
 * MATSIM whatever the outcome.
 */
#include "enter/enter_flow.h"

#include <optional>

#include "console/console.h"
#include "enter/entry_fields.h"
#include "enter/entry_screen.h"
#include "enter/entry_store.h"
#include "model/mat_analysis.h"
#include "model/mat_inputs.h"
#include "records/mat_inputs_record.h"

namespace radon {

void runEnter(Console& console, DataFiles& files) {
    const std::optional<MatInputs> record = readMatInputs(files);
    MatInputs inputs = startingChoices(record ? *record : defaultMatInputs());
    const EntryOutcome outcome = runEntryScreen(console, files, inputs, matFieldCellLimit());
    // The flags are written here only after Esc, as && skips the call otherwise; a failed write is
    // reported but does not stop the start of MATSIM.
    if (outcome == EntryOutcome::Escaped && !storeFlagsKeepingInputs(files)) {
        console.beep();
        showEntryMessage(console, "FLAG.TMP could not be written; MATSIM finds it as it was",
                         "Press any key to go on to MATSIM");
    }
    console.runProgram("MATSIM");
}

}  // namespace radon
