#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "batch/installed_system.h"
#include "model/building.h"

namespace radon {

enum class BatchModel { Pit, Mat };

// Exact: the models' own relaxation, as the interactive programs run it. Converged: the same
// system solved to a small residual (see model/converged_run.h).
enum class BatchSolver { Exact, Converged };

// A number given on the command line: the single-precision value the model stores, the exact
// decimal (the entry screen checks its ranges on that) and the text as typed, for messages.
struct OptionNumber {
    float value = 0;
    double exact = 0;
    std::string text;
    bool givenInOtherUnit = false;  // typed in another unit than the model's (batch/typed_number.h)
};

struct PitPointOption {
    OptionNumber x;         // ft
    OptionNumber y;         // ft
    OptionNumber pressure;  // Pa of suction
};

struct MatOption {
    OptionNumber position;  // 1 axial, -1 transversal (as MATSIM.TMP holds it)
    OptionNumber length;    // ft
    OptionNumber distance;  // ft from the slab edge
};

inline constexpr int kMaxPitOptions = 3;
inline constexpr int kMaxMatOptions = 2;

// Who and what a report is for, on its title page: from the options or the case's "project"
// object (and its "note"); an option given wins over the case.
struct ReportProject {
    std::optional<std::string> client;
    std::optional<std::string> address;
    std::optional<std::string> date;
    std::optional<std::string> author;
    std::optional<std::string> note;
};

// One run as the command line asks for it. Inputs not given come from --from or the defaults.
struct BatchRequest {
    BatchModel model = BatchModel::Pit;
    std::optional<std::string> from;
    std::optional<OptionNumber> slabLength;    // ft
    std::optional<OptionNumber> slabWidth;     // ft
    std::optional<OptionNumber> permeability;  // cm2
    std::optional<OptionNumber> pitRadius;     // cm, pit model
    std::vector<PitPointOption> pits;          // pit model: when given, these are the pits
    std::optional<OptionNumber> pressure;      // Pa, mat model
    std::optional<OptionNumber> matWidth;      // cm, mat model
    std::vector<MatOption> mats;               // mat model: when given, these are the mats
    std::string outDir = ".";
    std::optional<std::string> mapFile;
    bool json = false;
    BatchSolver solver = BatchSolver::Exact;
    bool solverGiven = false;
    bool large = false;  // a run beyond the interactive programs' slab and mat-width ranges may go on  //
                         // named by --solver, which then wins over a case file's "solver"
    std::optional<std::string> saveCase;  // write the inputs of the run as a case file
    std::optional<std::string> fanCurve;  // find the suction where this fan's curve meets the slab's
    std::optional<std::string> caseName;  // names the case on its map and in its report
    // The converged solver on a grid of this cell size (cm) over the models' box; the name it was
    // given by ("--cell-cm" or a case's "grid.cell_cm"), for messages.
    std::optional<OptionNumber> cellCm;
    std::string cellCmName = "--cell-cm";
    bool refine = false;    // the same case on finer grids too, extrapolated to a zero cell
    ReportProject project;  // the report's title page
    // The building around the slab, from a case (fine grid only), and its fields' JSON as given,
    // for writing the case back.
    std::optional<BuildingInputs> building;
    std::string buildingJson;
    // The command typed, which names the messages ("run"); empty: the model's (pit or mat).
    std::string command;
    // The pipes from the fan to the pits (or the mat), from a case's "pipes": with --fan the run
    // solves the fan, the pipes and the slab together.
    std::optional<PipeNetwork> pipes;
    std::optional<OptionNumber> pricePerKWh;  // of electricity, for the fan's running cost
    // The pressure (Pa, negative under suction) the efficiency counts the slab at or below; the
    // models' own is -4 Pa.
    std::optional<OptionNumber> criterionPa;
    std::optional<std::string> layoutFile;  // the plan of the case drawn before anything runs
};

// "pit", "mat", or the command typed.
inline std::string commandName(const BatchRequest& request) {
    if (!request.command.empty()) return request.command;
    return request.model == BatchModel::Pit ? "pit" : "mat";
}

// What radon-model is asked to do: run a model from options, run a case file, run a study, or join
// the tables of a study's shares.
enum class BatchTask { Model, Case, Study, Merge, Calibrate, Serve, Layout };

// The most cases a study runs at a time: far more than any machine has cores, and few enough
// threads for a system to make.
inline constexpr int kMostStudyJobs = 1024;

// The options of a study besides those of a run.
struct StudyOptions {
    std::optional<std::string> mapsDir;   // a map per case, named by the case number
    std::optional<std::string> filesDir;  // the model's files of each case, a directory per case
    int jobs = 0;                         // cases at a time (at most kMostStudyJobs); 0: one per core
    int shard = 1;                        // run only the shard-th of `shards` equal shares
    int shards = 1;
    std::optional<OptionNumber> target;  // % efficiency the summary looks for
};

// The options of calibrate besides the slab's and the soil's (see batch/calibration.h).
struct CalibrateOptions {
    std::optional<std::string> testFile;  // the pressure field extension test
    std::optional<std::string> design;    // a design case to give the calibrated permeability
    std::optional<std::string> fit;       // the inputs to fit, by their places in the case
};

// The options of serve, the workbench's web server (web/serve_command.h).
struct ServeOptions {
    int port = 0;                     // 0: a free port
    std::optional<std::string> dir;   // the folder it reads and writes (default: the current one)
    std::optional<std::string> host;  // the address it listens on (default: 127.0.0.1)
    bool open = false;                // start the user's browser on the address
};

enum class BatchCommand { Run, Help, Version, UsageError };

struct ParsedCommandLine {
    BatchCommand command = BatchCommand::Run;
    BatchTask task = BatchTask::Model;
    BatchRequest request;
    StudyOptions study;
    CalibrateOptions calibrate;
    ServeOptions serve;
    std::optional<std::string> report;  // the design report of a run, a study or a calibration (HTML)
    std::vector<std::string> files;     // the case file, the study file, or the tables to merge
    std::string error;                  // what was not understood, for UsageError
    std::string helpText;               // the help of the command asked about (empty: of them all)
};

// Reads the arguments after the program name: a command (pit, mat, run, study or merge) and its
// options, or --help or --version.
ParsedCommandLine parseBatchArguments(const std::vector<std::string>& args);

// A number as the options take it; nothing when the text is not a number.
std::optional<OptionNumber> parseOptionNumber(std::string_view text);

// The full help text, and the short form shown after a usage error.
const std::string& batchUsageText();
const std::string& batchUsageSynopsis();

}  // namespace radon
