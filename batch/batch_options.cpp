#include "batch/batch_options.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <functional>
#include <string_view>

#include "records/number_parse.h"

namespace radon {

namespace {

const std::string kSynopsis =
    "Usage: radon-model pit [options]\n"
    "       radon-model mat [options]\n"
    "       radon-model run CASE.json [options]\n"
    "       radon-model study STUDY.json [options]\n"
    "       radon-model merge TABLE.json... [--out DIR]\n"
    "       radon-model calibrate --test TEST.csv [CASE.json] [options]\n"
    "       radon-model --help | --version\n";

const std::string kOptions =
    "\n"
    "Runs the suction-pit model (pit) or the drainage-mat model (mat) once, on the\n"
    "built-in default inputs changed by the options, writes the model's files and\n"
    "prints a summary of the run: cells, sweeps, flow in, flow out, efficiency.\n"
    "\n"
    "Inputs of both models (in the units of the input screens):\n"
    "  --from FILE          start from the inputs held in FILE, a SUCTPIT.TMP (pit)\n"
    "                       or a MATSIM.TMP (mat), instead of the defaults; the\n"
    "                       other input options change its fields\n"
    "  --length FT          slab length (ft)\n"
    "  --width FT           slab width (ft)\n"
    "  --permeability CM2   soil permeability (cm2)\n"
    "Pit model:\n"
    "  --radius CM          pit radius (cm)\n"
    "  --pit X,Y,PA         a suction pit X ft along the length and Y ft across the\n"
    "                       width from the slab edge, with PA Pa of suction; give\n"
    "                       it once per pit, up to 3 (they replace the pits of the\n"
    "                       defaults or of --from)\n"
    "Mat model:\n"
    "  --pressure PA        suction applied at the mats (Pa)\n"
    "  --mat-width CM       width of the mats (cm), which is also the cell size\n"
    "  --mat POS,LEN,DIST   a mat: POS axial or transversal (or 1 or -1), LEN its\n"
    "                       length (ft), DIST its distance from the slab edge (ft);\n"
    "                       once per mat, up to 2 (they replace the mats of the\n"
    "                       defaults or of --from)\n"
    "Output:\n"
    "  --out DIR            write the files into DIR (default: the current directory):\n"
    "                       CONTOUR.DAT and SUCTPIT.TMP, or MATDIM.TMP, PRES.DAT and\n"
    "                       OUTP.TMP; all of them or none\n"
    "  --map FILE.png       also draw the pressure under the slab as a colour map\n"
    "  --json               print the summary as one JSON object\n"
    "  --save-case FILE     also write the inputs of the run as a case file\n"
    "  --fan CURVE.csv      find where the fan's curve meets the slab's and run\n"
    "                       all pits or mats at that suction\n"
    "Solver:\n"
    "  --solver NAME        exact (default): the models' relaxation, which stops\n"
    "                       once the inflow has caught up with the outflow;\n"
    "                       converged: the same cells solved to a relative residual\n"
    "                       of 1e-8, its flows counted through every face\n"
    "\n"
    "run CASE.json runs the inputs of a case file (with --out, --map, --json,\n"
    "--save-case and --fan as above).\n"
    "\n"
    "study STUDY.json runs every case of a study, on all cores, and writes its table\n"
    "as study.csv and study.json into --out DIR:\n"
    "  --maps DIR           also draw each case's map, DIR/case-N.png\n"
    "  --files DIR          also write each case's files into DIR/case-N\n"
    "  --jobs N             cases at a time (default: one per core)\n"
    "  --shard K/N          run only the K-th of N equal shares of the cases\n"
    "  --target PERCENT     name the case that reaches PERCENT efficiency with the\n"
    "                       least suction (then the least flow)\n"
    "  --fan CURVE.csv      run each case at the fan's operating point\n"
    "  --json               print the summary as one JSON object\n"
    "\n"
    "calibrate --test TEST.csv fits the soil permeability to a pressure field\n"
    "extension test (the test point modelled as a pit on the slab of CASE.json or\n"
    "of --length, --width, --permeability and --from; the permeability given is\n"
    "the trial one) and compares the model's vacuum with the test holes':\n"
    "  --save-case FILE     write the calibrated case (the test point as a pit)\n"
    "  --design CASE.json   ...or, with --save-case, that design case with the\n"
    "                       calibrated permeability\n"
    "  --map FILE.png       draw the map of the calibrated run\n"
    "  --json               print the calibration as one JSON object\n"
    "\n"
    "--report FILE.html (on pit, mat, run, study and calibrate) also writes the\n"
    "design report: one self-contained page, made to print on A4 and Letter.\n"
    "\n"
    "merge TABLE.json... joins the tables of a study's shares into the table one\n"
    "run would have written (study.csv and study.json in --out DIR).\n"
    "\n"
    "  --help               show this text\n"
    "  --version            show the version\n"
    "\n"
    "Options take their value as the next argument or after '=' (--length=60).\n"
    "Exit status: 0 done, 1 inputs refused or files not written, 2 usage error,\n"
    "130 stopped by Ctrl+C (nothing written).\n";

const std::string kUsage = kSynopsis + kOptions;

std::string lowerCase(std::string_view text) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}

}  // namespace

std::optional<OptionNumber> parseOptionNumber(std::string_view text) {
    const std::optional<float> value = parseNumber(text);
    if (!value) return std::nullopt;
    // parseNumber has checked the form, so the decimal reads as a double too.
    std::string decimal(text);
    if (!decimal.empty() && decimal.front() == '+') decimal.erase(0, 1);
    std::replace_if(
        decimal.begin(), decimal.end(), [](char c) { return c == 'D' || c == 'd'; }, 'e');
    double exact = *value;
    std::from_chars(decimal.data(), decimal.data() + decimal.size(), exact);
    return OptionNumber{*value, exact, std::string(text)};
}

namespace {

std::optional<OptionNumber> numberOf(std::string_view text) {
    return parseOptionNumber(text);
}

std::vector<std::string> commaParts(const std::string& text) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = text.find(',', start);
        parts.push_back(text.substr(start, comma - start));
        if (comma == std::string::npos) return parts;
        start = comma + 1;
    }
}

// Reads the options of one model into the request; returns what was not understood, or "".
class OptionReader {
  public:
    OptionReader(ParsedCommandLine& parsed) : parsed_(parsed), request_(parsed.request) {}

    std::string read(const std::string& name, const std::string& value) {
        const BatchTask task = parsed_.task;
        // calibrate and --report (see batch/calibration.h and batch/report.h)
        if (name == "--report" && task != BatchTask::Merge) return setText(parsed_.report, name, value);
        if (task == BatchTask::Calibrate) return readCalibrate(name, value);
        if (name == "--out") return setOut(value);
        if (task == BatchTask::Merge) return name + " is not an option of merge";
        if (name == "--fan") return setText(request_.fanCurve, name, value);
        if (task == BatchTask::Study) return readStudy(name, value);
        if (name == "--map") return setText(request_.mapFile, name, value);
        if (name == "--save-case") return setText(request_.saveCase, name, value);
        if (task == BatchTask::Case)
            return name + " is not an option of run (the case file gives the inputs)";
        return readModel(name, value);
    }

  private:
    std::string readModel(const std::string& name, const std::string& value) {
        const bool pit = request_.model == BatchModel::Pit;
        if (name == "--from") return setText(request_.from, name, value);
        if (name == "--length") return setNumber(request_.slabLength, name, value);
        if (name == "--width") return setNumber(request_.slabWidth, name, value);
        if (name == "--permeability") return setNumber(request_.permeability, name, value);
        if (pit && name == "--radius") return setNumber(request_.pitRadius, name, value);
        if (pit && name == "--pit") return addPit(value);
        if (!pit && name == "--pressure") return setNumber(request_.pressure, name, value);
        if (!pit && name == "--mat-width") return setNumber(request_.matWidth, name, value);
        if (!pit && name == "--mat") return addMat(value);
        if (name == "--solver") return setSolver(value);
        if (name == "--radius" || name == "--pit") return name + " is an option of the pit model";
        if (name == "--pressure" || name == "--mat-width" || name == "--mat")
            return name + " is an option of the mat model";
        return "unknown option " + name;
    }

    std::string readCalibrate(const std::string& name, const std::string& value) {
        if (name == "--test") return setText(parsed_.calibrate.testFile, name, value);
        if (name == "--design") return setText(parsed_.calibrate.design, name, value);
        if (name == "--map") return setText(request_.mapFile, name, value);
        if (name == "--save-case") return setText(request_.saveCase, name, value);
        if (name == "--from") return setText(request_.from, name, value);
        if (name == "--length") return setNumber(request_.slabLength, name, value);
        if (name == "--width") return setNumber(request_.slabWidth, name, value);
        if (name == "--permeability") return setNumber(request_.permeability, name, value);
        if (name == "--radius" || name == "--pit")
            return name + " is not an option of calibrate (the test file gives the test point)";
        return name + " is not an option of calibrate";
    }

    std::string readStudy(const std::string& name, const std::string& value) {
        StudyOptions& study = parsed_.study;
        if (name == "--maps") return setText(study.mapsDir, name, value);
        if (name == "--files") return setText(study.filesDir, name, value);
        if (name == "--target") return setNumber(study.target, name, value);
        if (name == "--jobs") return setJobs(value);
        if (name == "--shard") return setShard(value);
        return name + " is not an option of study";
    }

    std::string setJobs(const std::string& value) {
        if (parsed_.study.jobs != 0) return "--jobs is given twice";
        const std::optional<int> jobs = wholeNumber(value);
        if (!jobs || *jobs < 1) return "--jobs " + value + ": give a count of 1 or more";
        parsed_.study.jobs = *jobs;
        return "";
    }

    std::string setShard(const std::string& value) {
        if (shardGiven_) return "--shard is given twice";
        shardGiven_ = true;
        const std::size_t slash = value.find('/');
        const std::optional<int> shard = wholeNumber(value.substr(0, slash));
        const std::optional<int> shards =
            slash == std::string::npos ? std::nullopt : wholeNumber(value.substr(slash + 1));
        if (!shard || !shards || *shards < 1 || *shard < 1 || *shard > *shards)
            return "--shard " + value + ": give K/N, the K-th of N shares (1 <= K <= N), e.g. --shard 3/8";
        parsed_.study.shard = *shard;
        parsed_.study.shards = *shards;
        return "";
    }

    static std::optional<int> wholeNumber(const std::string& text) {
        int number = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
        if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
        return number;
    }

    std::string setText(std::optional<std::string>& field, const std::string& name,
                        const std::string& value) {
        if (field) return name + " is given twice";
        if (value.empty()) return name + " needs a file name";
        field = value;
        return "";
    }

    std::string setOut(const std::string& value) {
        if (outGiven_) return "--out is given twice";
        if (value.empty()) return "--out needs a directory";
        outGiven_ = true;
        request_.outDir = value;
        return "";
    }

    std::string setNumber(std::optional<OptionNumber>& field, const std::string& name,
                          const std::string& value) {
        if (field) return name + " is given twice";
        field = numberOf(value);
        if (!field) return name + " " + value + ": not a number";
        return "";
    }

    std::string setSolver(const std::string& value) {
        if (solverGiven_) return "--solver is given twice";
        solverGiven_ = true;
        if (value == "exact") {
            request_.solver = BatchSolver::Exact;
        } else if (value == "converged") {
            request_.solver = BatchSolver::Converged;
        } else {
            return "--solver " + value + ": exact or converged";
        }
        return "";
    }

    std::string addPit(const std::string& value) {
        if (request_.pits.size() == kMaxPitOptions) return "--pit: at most 3 pits";
        const std::vector<std::string> parts = commaParts(value);
        std::optional<OptionNumber> x, y, pressure;
        if (parts.size() == 3) x = numberOf(parts[0]), y = numberOf(parts[1]), pressure = numberOf(parts[2]);
        if (!x || !y || !pressure)
            return "--pit " + value + ": give X,Y,PA (ft, ft, Pa), e.g. --pit 25,25,400";
        request_.pits.push_back({*x, *y, *pressure});
        return "";
    }

    std::string addMat(const std::string& value) {
        if (request_.mats.size() == kMaxMatOptions) return "--mat: at most 2 mats";
        const std::vector<std::string> parts = commaParts(value);
        std::optional<OptionNumber> position, length, distance;
        if (parts.size() == 3) {
            const std::string word = lowerCase(parts[0]);
            if (word == "axial") {
                position = OptionNumber{1, 1, parts[0]};
            } else if (word == "transversal") {
                position = OptionNumber{-1, -1, parts[0]};
            } else {
                position = numberOf(parts[0]);
            }
            length = numberOf(parts[1]);
            distance = numberOf(parts[2]);
        }
        if (!position || !length || !distance)
            return "--mat " + value +
                   ": give POS,LEN,DIST (axial or transversal, ft, ft), e.g. --mat axial,25,20";
        request_.mats.push_back({*position, *length, *distance});
        return "";
    }

    ParsedCommandLine& parsed_;
    BatchRequest& request_;
    bool outGiven_ = false;
    bool solverGiven_ = false;
    bool shardGiven_ = false;
};

bool isFlagOption(const std::string& name) {
    return name == "--json";
}

// The options of either model that take a value.
bool isValueOption(const std::string& name) {
    for (const char* known :
         {"--from",      "--out",  "--map",      "--length",    "--width", "--permeability",
          "--radius",    "--pit",  "--pressure", "--mat-width", "--mat",   "--solver",
          "--save-case", "--fan",  "--maps",     "--files",     "--jobs",  "--shard",
          "--target",    "--test", "--design",   "--report"})
        if (name == known) return true;
    return false;
}

}  // namespace

ParsedCommandLine parseBatchArguments(const std::vector<std::string>& args) {
    ParsedCommandLine parsed;
    const auto usageError = [&](std::string error) {
        parsed.command = BatchCommand::UsageError;
        parsed.error = std::move(error);
        return parsed;
    };
    for (const std::string& arg : args) {
        if (arg == "--help" || arg == "-h") {
            parsed.command = BatchCommand::Help;
            return parsed;
        }
    }
    for (const std::string& arg : args) {
        if (arg == "--version") {
            parsed.command = BatchCommand::Version;
            return parsed;
        }
    }
    if (args.empty()) return usageError("say what to run: pit, mat, run, study, merge or calibrate");
    if (args[0] == "pit") {
        parsed.request.model = BatchModel::Pit;
    } else if (args[0] == "mat") {
        parsed.request.model = BatchModel::Mat;
    } else if (args[0] == "run") {
        parsed.task = BatchTask::Case;
    } else if (args[0] == "study") {
        parsed.task = BatchTask::Study;
    } else if (args[0] == "merge") {
        parsed.task = BatchTask::Merge;
    } else if (args[0] == "calibrate") {
        parsed.task = BatchTask::Calibrate;
    } else {
        return usageError("unknown command " + args[0] + " (pit, mat, run, study, merge or calibrate)");
    }
    // The files the command takes: one case or study file, or the tables to merge.
    // (calibrate: an optional case file that gives the slab and the soil.)
    const std::size_t filesWanted = parsed.task == BatchTask::Model   ? 0
                                    : parsed.task == BatchTask::Merge ? args.size()
                                                                      : 1;

    OptionReader reader(parsed);
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg.rfind("--", 0) != 0) {
            if (parsed.files.size() == filesWanted) return usageError("unexpected argument " + arg);
            parsed.files.push_back(arg);
            continue;
        }
        const std::size_t equals = arg.find('=');
        const std::string name = arg.substr(0, equals);
        if (isFlagOption(name)) {
            if (equals != std::string::npos) return usageError(name + " takes no value");
            parsed.request.json = true;
            continue;
        }
        if (!isValueOption(name)) return usageError("unknown option " + name);
        std::string value;
        if (equals != std::string::npos) {
            value = arg.substr(equals + 1);
        } else if (i + 1 < args.size()) {
            value = args[++i];
        } else {
            return usageError(name + " needs a value");
        }
        if (std::string problem = reader.read(name, value); !problem.empty()) return usageError(problem);
    }
    if (parsed.task == BatchTask::Case && parsed.files.empty()) return usageError("run: give the case file");
    if (parsed.task == BatchTask::Study && parsed.files.empty())
        return usageError("study: give the study file");
    if (parsed.task == BatchTask::Merge && parsed.files.empty()) return usageError("merge: give the tables");
    if (parsed.task == BatchTask::Calibrate && !parsed.calibrate.testFile)
        return usageError("calibrate: give the test file (--test TEST.csv)");
    return parsed;
}

const std::string& batchUsageText() {
    return kUsage;
}

const std::string& batchUsageSynopsis() {
    return kSynopsis;
}

}  // namespace radon
