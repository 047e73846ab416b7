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
    "Solver:\n"
    "  --solver NAME        exact (default): the models' relaxation, which stops\n"
    "                       once the inflow has caught up with the outflow;\n"
    "                       converged: the same cells solved to a relative residual\n"
    "                       of 1e-8, its flows counted through every face\n"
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

std::optional<OptionNumber> numberOf(std::string_view text) {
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
    explicit OptionReader(BatchRequest& request) : request_(request) {}

    std::string read(const std::string& name, const std::string& value) {
        const bool pit = request_.model == BatchModel::Pit;
        if (name == "--from") return setText(request_.from, name, value);
        if (name == "--out") return setOut(value);
        if (name == "--map") return setText(request_.mapFile, name, value);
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

  private:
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

    BatchRequest& request_;
    bool outGiven_ = false;
    bool solverGiven_ = false;
};

bool isFlagOption(const std::string& name) {
    return name == "--json";
}

// The options of either model that take a value.
bool isValueOption(const std::string& name) {
    for (const char* known : {"--from", "--out", "--map", "--length", "--width", "--permeability", "--radius",
                              "--pit", "--pressure", "--mat-width", "--mat", "--solver"})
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
    if (args.empty()) return usageError("say which model to run: pit or mat");
    if (args[0] == "pit") {
        parsed.request.model = BatchModel::Pit;
    } else if (args[0] == "mat") {
        parsed.request.model = BatchModel::Mat;
    } else {
        return usageError("unknown model " + args[0] + " (pit or mat)");
    }

    OptionReader reader(parsed.request);
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg.rfind("--", 0) != 0) return usageError("unexpected argument " + arg);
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
    return parsed;
}

const std::string& batchUsageText() {
    return kUsage;
}

const std::string& batchUsageSynopsis() {
    return kSynopsis;
}

}  // namespace radon
