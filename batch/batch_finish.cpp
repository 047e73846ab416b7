#include "batch/batch_finish.h"

#include "picture/picture_png.h"

namespace radon {

int finishBatchRun(RunOutput& output, const std::vector<std::string>& dataFileNames,
                   const BatchRequest& request, const PressureMapData& map, const RunSummary& summary,
                   std::ostream& out, BatchMessages& messages, const BatchSession& session) {
    if (request.mapFile) {
        const std::filesystem::path temporary = output.temporaryFor(*request.mapFile);
        if (!writeRgbPng(renderPressureMap(map), temporary).written())
            return messages.failed("--map " + *request.mapFile +
                                   ": the map could not be written; no files written");
    }
    // Past this point the run is kept: a Ctrl+C now would come after the last moment to stop.
    if (cancelled(session)) return messages.interrupted();
    if (!output.commit(session.keepDataFiles ? dataFileNames : std::vector<std::string>{}))
        return messages.failed(output.problem() + "; no files written");
    if (session.result != nullptr) *session.result = summary;
    out << (request.json ? summaryJson(summary) : summaryText(summary));
    return kExitDone;
}

}  // namespace radon
