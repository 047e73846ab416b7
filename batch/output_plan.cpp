#include "batch/output_plan.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <optional>
#include <system_error>

#include "batch/leftovers.h"
#include "records/data_files.h"
#include "records/temporary_file.h"

namespace radon {

namespace fs = std::filesystem;

namespace {

const std::vector<std::string> kPitDataFiles{"contour.dat", "suctpit.tmp"};
const std::vector<std::string> kMatDataFiles{"MATDIM.TMP", "PRES.DAT", "OUTP.TMP"};

std::string folded(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// A file named on the command line (or in --out), as the checks compare them.
struct NamedFile {
    std::string label;  // how a message names it: "--map m.png", "the case file c.json"
    fs::path path;
    bool dataFile = false;  // a model's data file: its name matches in any letter case
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    fs::path folder;  // absolute, with the links of its existing part resolved
    std::string name;
};

NamedFile namedFile(std::string label, const fs::path& path, bool dataFile = false) {
    NamedFile file;
    file.label = std::move(label);
    file.path = path;
    file.dataFile = dataFile;
    struct stat status {};
    if (::stat(path.c_str(), &status) == 0) {
        file.exists = true;
        file.device = status.st_dev;
        file.inode = status.st_ino;
    }
    std::error_code error;
    const fs::path absolute = fs::absolute(path, error).lexically_normal();
    file.folder = fs::weakly_canonical(absolute.parent_path(), error);
    file.name = absolute.filename().string();
    return file;
}

bool sameFile(const NamedFile& a, const NamedFile& b) {
    if (a.exists && b.exists) return a.device == b.device && a.inode == b.inode;
    if (a.folder != b.folder) return false;
    return a.name == b.name || ((a.dataFile || b.dataFile) && folded(a.name) == folded(b.name));
}

struct Plan {
    std::vector<NamedFile> inputs;
    std::vector<NamedFile> outputs;
    struct Folder {
        std::string option;
        fs::path path;
        bool held = true;  // a study's --maps and --files are shared by its shares: not held
    };
    std::vector<Folder> folders;
};

void addInput(Plan& plan, const std::string& label, const std::optional<std::string>& file) {
    if (file) plan.inputs.push_back(namedFile(label + " " + *file, *file));
}

void addOutput(Plan& plan, const std::string& label, const std::optional<std::string>& file) {
    if (file) plan.outputs.push_back(namedFile(label + " " + *file, *file));
}

Plan planOf(const ParsedCommandLine& parsed) {
    Plan plan;
    const BatchRequest& request = parsed.request;
    const fs::path out = request.outDir;
    addInput(plan, "--from", request.from);
    addInput(plan, "--fan", request.fanCurve);
    const auto addTables = [&] {
        for (const char* name : {"study.json", "study.csv"})
            plan.outputs.push_back(namedFile("the table " + (out / name).string(), out / name));
    };
    switch (parsed.task) {
        case BatchTask::Model:
        case BatchTask::Case: {
            if (parsed.task == BatchTask::Case) addInput(plan, "the case file", parsed.files.at(0));
            const DataFiles present(out);
            for (const std::string& name : dataFileNamesOf(parsed)) {
                const fs::path at = present.findFile(name).value_or(out / name);
                plan.outputs.push_back(
                    namedFile("the model's " + name + " in --out " + request.outDir, at, true));
            }
            addOutput(plan, "--map", request.mapFile);
            addOutput(plan, "--save-case", request.saveCase);
            addOutput(plan, "--layout", request.layoutFile);
            plan.folders.push_back({"--out", out});
            break;
        }
        case BatchTask::Study:
            addInput(plan, "the study file", parsed.files.at(0));
            addTables();
            plan.folders.push_back({"--out", out});
            // Shares of a study on many machines may draw their maps and files into one folder: the
            // names are of the cases, which the shares do not share.
            if (parsed.study.mapsDir) plan.folders.push_back({"--maps", *parsed.study.mapsDir, false});
            if (parsed.study.filesDir) plan.folders.push_back({"--files", *parsed.study.filesDir, false});
            break;
        case BatchTask::Merge:
            for (const std::string& table : parsed.files) addInput(plan, "the table", table);
            addTables();
            plan.folders.push_back({"--out", out});
            break;
        case BatchTask::Calibrate:
            if (!parsed.files.empty()) addInput(plan, "the case file", parsed.files[0]);
            addInput(plan, "--test", parsed.calibrate.testFile);
            addInput(plan, "--design", parsed.calibrate.design);
            addOutput(plan, "--map", request.mapFile);
            addOutput(plan, "--save-case", request.saveCase);
            break;
        case BatchTask::Serve:
            // The server writes only the cases it is asked to save, each whole, in its own folder.
            break;
        case BatchTask::Layout:
            addInput(plan, "the case file", parsed.files.at(0));
            addInput(plan, "--test", parsed.calibrate.testFile);
            addOutput(plan, "--map", request.mapFile);
            break;
    }
    // The outputs the user named come after those of fixed names, so that a message names them.
    addOutput(plan, "--report", parsed.report);
    return plan;
}

// Whether a new file can be made in the folder: a probe file made there and removed.
bool takesNewFiles(const fs::path& folder, std::string& why) {
    std::optional<TemporaryFile> probe = TemporaryFile::besideTarget(folder / "probe", writerTag());
    if (probe) return true;
    why = std::strerror(errno);
    return false;
}

bool isDirectory(const fs::path& folder) {
    std::error_code error;
    return fs::is_directory(folder, error);
}

}  // namespace

std::vector<std::string> dataFileNamesOf(const ParsedCommandLine& parsed) {
    if (parsed.task == BatchTask::Case) {
        std::vector<std::string> both = kPitDataFiles;
        both.insert(both.end(), kMatDataFiles.begin(), kMatDataFiles.end());
        return both;
    }
    if (parsed.task != BatchTask::Model) return {};
    return parsed.request.model == BatchModel::Pit ? kPitDataFiles : kMatDataFiles;
}

bool holdOutputs(const ParsedCommandLine& parsed, std::vector<FolderLock>& locks, std::string& problem) {
    Plan plan = planOf(parsed);
    for (const auto& [option, folder, held] : plan.folders) {
        if (!isDirectory(folder)) {
            problem = option + " " + folder.string() + ": no such directory";
            return false;
        }
    }
    // The folders of the output files: there, and not the name of a directory themselves.
    for (const NamedFile& file : plan.outputs) {
        if (file.dataFile) continue;
        const fs::path folder = file.path.has_parent_path() ? file.path.parent_path() : fs::path(".");
        if (!isDirectory(folder)) {
            problem = file.label + ": no such directory " + folder.string();
            return false;
        }
        if (isDirectory(file.path)) {
            problem = file.label + ": is a directory";
            return false;
        }
        // A calibration has no --out: the folders of its files are its output folders.
        if (parsed.task == BatchTask::Calibrate) plan.folders.push_back({"the folder", folder, true});
    }
    for (std::size_t i = 0; i < plan.outputs.size(); ++i) {
        for (const NamedFile& input : plan.inputs)
            if (sameFile(plan.outputs[i], input)) {
                problem = plan.outputs[i].label + ": the same file as " + input.label + "; nothing run";
                return false;
            }
        for (std::size_t j = 0; j < i; ++j)
            if (sameFile(plan.outputs[i], plan.outputs[j])) {
                problem =
                    plan.outputs[i].label + ": the same file as " + plan.outputs[j].label + "; nothing run";
                return false;
            }
    }
    // Each folder once (two options may name one folder), held, cleared of leftovers and probed.
    std::vector<NamedFile> seen;
    std::vector<FolderLock> taken;
    for (const auto& [option, folder, held] : plan.folders) {
        const NamedFile identity = namedFile(option, folder);
        if (std::any_of(seen.begin(), seen.end(), [&](const NamedFile& h) { return sameFile(h, identity); }))
            continue;
        seen.push_back(identity);
        if (held) {
            std::optional<FolderLock> lock = FolderLock::take(folder, option, problem);
            if (!lock) return false;
            taken.push_back(std::move(*lock));
        }
        removeLeftoversOfGoneWriters(folder);
        if (std::string why; !takesNewFiles(folder, why)) {
            problem = option + " " + folder.string() + ": files cannot be written there (" + why + ")";
            return false;
        }
    }
    for (FolderLock& lock : taken) locks.push_back(std::move(lock));
    return true;
}

}  // namespace radon
