#include "batch/batch_run.h"

#include "batch/batch_options.h"
#include "batch/mat_batch.h"
#include "batch/pit_batch.h"

namespace radon {

int runBatch(std::vector<std::string> args, std::ostream& out, std::ostream& err,
             const BatchSession& session) {
    const ParsedCommandLine parsed = parseBatchArguments(args);
    switch (parsed.command) {
        case BatchCommand::Help:
            out << batchUsageText();
            return kExitDone;
        case BatchCommand::Version:
            out << "radon-model " << RADON_VERSION << "\n";
            return kExitDone;
        case BatchCommand::UsageError:
            err << "radon-model: " << parsed.error << "\n"
                << batchUsageSynopsis() << "Run 'radon-model --help' for the options.\n";
            return kExitUsage;
        case BatchCommand::Run:
            break;
    }
    if (parsed.request.model == BatchModel::Pit) return runPitBatch(parsed.request, out, err, session);
    return runMatBatch(parsed.request, out, err, session);
}

}  // namespace radon
