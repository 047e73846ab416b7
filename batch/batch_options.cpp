/*
 * Turns the arguments of radon-model into a ParsedCommandLine, or into a usage error worded by the
 * program itself. Tables of option and command texts drive both the CLI11 setup and the later
 * checks. parseBatchArguments has makeCommandLine build one CLI11 subcommand per command, lets
 * CLI11 split the arguments, and finds each option's raw text collected in a CommandLine. A
 * ValueReader then checks those texts and reads them into the request, and the limits on single
 * fields that remain are tested last. Reading stops at the first problem, so one run reports one
 * error.
 */
#include "batch/batch_options.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <map>
#include <memory>
#include <tuple>

#include "batch/shown_text.h"
#include "batch/typed_number.h"
#include "model/mat_inputs.h"
#include "model/pit_inputs.h"
#include "records/number_parse.h"

namespace radon {

namespace {

// The options of each command, with the name of their value and what they are, for the help.
struct OptionText {
    // Options are looked up by this name, dashes included, both by CLI11 and by ValueReader.
    // Several texts may share a name where commands describe it differently: kMap, kCalibrateMap
    // and kLayoutMap are all --map and fill the same request field.
    const char* name;
    const char* value;  // nullptr for a flag
    const char* what;
};

const OptionText kFrom{"--from", "FILE",
                       "start from the inputs of FILE, a SUCTPIT.TMP (pit) or a MATSIM.TMP (mat)"};
const OptionText kLength{"--length", "FT", "slab length (ft)"};
const OptionText kWidth{"--width", "FT", "slab width (ft)"};
const OptionText kPermeability{"--permeability", "CM2", "soil permeability (cm2)"};
const OptionText kRadius{"--radius", "CM", "pit radius (cm)"};
const OptionText kPit{
    "--pit", "X,Y,PA",
    "a pit X ft along the length and Y ft across the width from the slab edge, with PA Pa of "
    "suction; once per pit, up to 3"};
const OptionText kPressure{"--pressure", "PA", "suction applied at the mats (Pa)"};
const OptionText kMatWidth{"--mat-width", "CM", "width of the mats (cm), also the cell size"};
const OptionText kMat{"--mat", "POS,LEN,DIST",
                      "a mat: axial or transversal (or 1 or -1), its length (ft) and its distance from the "
                      "slab edge (ft); once per mat, up to 2"};
const OptionText kOut{"--out", "DIR", "write the files into DIR (default: the current directory)"};
const OptionText kMap{"--map", "FILE.png", "also draw the pressure under the slab as a colour map"};
const OptionText kJson{"--json", nullptr, "print the summary as one JSON object"};
const OptionText kSaveCase{"--save-case", "FILE", "also write the inputs of the run as a case file"};
const OptionText kFan{"--fan", "CURVE.csv",
                      "find where the fan's curve meets the slab's and run all pits or mats at that suction"};
// The names exact and converged are matched letter for letter in ValueReader::readAll, so another
// solver needs a branch there as well as a word here.
const OptionText kSolver{"--solver", "NAME",
                         "exact (default): the models' relaxation, which stops once the inflow has caught up "
                         "with the outflow; converged: the same cells solved to a relative residual of 1e-8, "
                         "its flows counted through every face"};
const OptionText kLarge{
    "--large", nullptr,
    "go on with a slab or a mat width beyond the interactive programs' ranges (pit slab "
    "75 ft, mat slab 150 ft, mat width 20 to 60 cm), which can take hours with the exact solver and "
    "gigabytes with the converged one"};
const OptionText kCellCm{
    "--cell-cm", "CM",
    "with --solver converged: cells of CM cm over the slab and the soil, finer than the "
    "model's own; a pit is then its hemisphere under the slab, a mat its true footprint, "
    "and the flows are physical"};
const OptionText kRefine{
    "--refine", nullptr,
    "with --cell-cm: the same case also on cells of half and a quarter the size (as memory "
    "allows), the flow and the efficiency extrapolated to a zero cell, with the grid's "
    "share of the error"};
const OptionText kReport{"--report", "FILE.html",
                         "also write the design report: one self-contained page, made to print on A4 and "
                         "Letter; FILE.pdf prints it to a PDF with headless Chromium"};
const OptionText kClient{"--client", "NAME", "the client, on the report's title page"};
const OptionText kAddress{"--address", "TEXT", "the building's address, on the report's title page"};
const OptionText kDate{"--date", "TEXT", "the report's date, on its title page"};
const OptionText kAuthor{"--author", "NAME", "who prepared the report, on its title page"};
const OptionText kTest{"--test", "TEST.csv", "the pressure field extension test to fit the soil to"};
const OptionText kDesign{"--design", "CASE.json",
                         "the design the test is for: the test is modelled on its building, and with "
                         "--save-case that design is written with the calibrated permeability (or the inputs "
                         "fitted)"};
const OptionText kFit{"--fit", "PLACE[,PLACE[,PLACE]]",
                      "fit one to three inputs of the test's case at once to the flow and the holes "
                      "(e.g. soil.permeability_cm2,pit_radius_cm; PLACE=LOW..HIGH bounds one), by least "
                      "squares with the converged solver, with their uncertainties"};
const OptionText kCalibrateMap{"--map", "FILE.png", "draw the map of the calibrated run"};
const OptionText kCalibrateSaveCase{"--save-case", "FILE",
                                    "write the calibrated case (the test point as a pit)"};
const OptionText kMaps{"--maps", "DIR", "also draw each case's map, DIR/case-N.png"};
const OptionText kFiles{"--files", "DIR", "also write each case's files into DIR/case-N"};
const OptionText kJobs{"--jobs", "N", "cases at a time (default: one per core)"};
const OptionText kShard{"--shard", "K/N", "run only the K-th of N equal shares of the cases"};
const OptionText kPricePerKWh{"--price-per-kwh", "PRICE",
                              "with --fan and a power column in the fan's curve: the price of a kWh for "
                              "the running cost (default 0.15)"};
// The range of PA, -2000 to 0, is enforced in parseBatchArguments once the number has been read.
const OptionText kCriterion{"--criterion-pa", "PA",
                            "count the slab as covered where the pressure under it is at or below PA "
                            "(default -4, the models' own)"};
const OptionText kLayout{"--layout", "FILE.png",
                         "also draw the plan of the case (slab, pits, mats, pipes) before anything runs"};
const OptionText kLayoutMap{"--map", "FILE.png", "the picture of the plan"};
const OptionText kLayoutTest{"--test", "TEST.csv",
                             "also draw the holes of this pressure field extension test"};
const OptionText kTarget{
    "--target", "PERCENT",
    "name the case that reaches PERCENT efficiency with the least suction (then the least flow)"};

const OptionText kPort{"--port", "N", "listen on port N (default: a free port)"};
const OptionText kDir{"--dir", "FOLDER",
                      "read and write the cases of FOLDER only (default: the current directory)"};
const OptionText kHost{"--host", "HOST", "listen on HOST instead of 127.0.0.1 (and answer to that name)"};
const OptionText kOpen{"--open", nullptr, "start the browser on the address"};

// These three lists only choose the wording in notTaken; what a command accepts is settled by
// optionsOf.
const std::vector<const OptionText*> kPitOnly{&kRadius, &kPit};
const std::vector<const OptionText*> kMatOnly{&kPressure, &kMatWidth, &kMat};
const std::vector<const OptionText*> kModelInputs{&kFrom, &kLength,   &kWidth,    &kPermeability, &kRadius,
                                                  &kPit,  &kPressure, &kMatWidth, &kMat};

// Decides which options a command accepts. An option added here is registered with CLI11 by
// makeCommandLine, but its value goes nowhere until ValueReader::readAll reads it by name, or
// parseBatchArguments does so for a flag.
std::vector<const OptionText*> optionsOf(const std::string& command) {
    if (command == "pit")
        return {&kFrom,   &kLength,   &kWidth, &kPermeability, &kRadius,      &kPit,       &kOut,    &kMap,
                &kJson,   &kSaveCase, &kFan,   &kSolver,       &kLarge,       &kReport,    &kCellCm, &kRefine,
                &kClient, &kAddress,  &kDate,  &kAuthor,       &kPricePerKWh, &kCriterion, &kLayout};
    if (command == "mat")
        return {&kFrom,    &kLength, &kWidth,  &kPermeability, &kPressure,  &kMatWidth,
                &kMat,     &kOut,    &kMap,    &kJson,         &kSaveCase,  &kFan,
                &kSolver,  &kLarge,  &kReport, &kCellCm,       &kRefine,    &kClient,
                &kAddress, &kDate,   &kAuthor, &kPricePerKWh,  &kCriterion, &kLayout};
    if (command == "run")
        return {&kOut,   &kMap,    &kJson,        &kSaveCase,  &kFan,    &kSolver,
                &kLarge, &kReport, &kCellCm,      &kRefine,    &kClient, &kAddress,
                &kDate,  &kAuthor, &kPricePerKWh, &kCriterion, &kLayout};
    if (command == "study")
        return {&kOut,  &kMaps,   &kFiles,  &kJobs,    &kShard, &kTarget, &kFan,
                &kJson, &kReport, &kClient, &kAddress, &kDate,  &kAuthor, &kCriterion};
    if (command == "calibrate")
        return {&kTest,         &kFrom, &kLength, &kWidth,  &kPermeability, &kCalibrateSaveCase, &kDesign,
                &kCalibrateMap, &kJson, &kReport, &kSolver, &kClient,       &kAddress,           &kDate,
                &kAuthor,       &kFit,  &kCellCm, &kLarge,  &kCriterion};
    if (command == "serve") return {&kPort, &kDir, &kHost, &kOpen};
    if (command == "layout") return {&kLayoutMap, &kLayoutTest};
    // Reached by every name not matched above, so a new command without its own branch would
    // silently get merge's two options.
    return {&kOut, &kJson};  // merge
}

struct CommandText {
    const char* name;
    const char* what;
    const char* files;  // the positional arguments, or nullptr
};

// makeCommandLine registers one subcommand per entry. The names are compared as plain strings in
// optionsOf, notTaken and parseBatchArguments, so renaming one here alone would send it down their
// fallback branches.
const CommandText kCommands[] = {
    {"pit", "Runs the suction-pit model once, on the default inputs changed by the options.", nullptr},
    {"mat", "Runs the drainage-mat model once, on the default inputs changed by the options.", nullptr},
    {"run", "Runs the inputs of a case file (JSON).", "CASE.json"},
    {"study", "Runs every case of a study on all cores and writes its table (study.csv, study.json).",
     "STUDY.json"},
    {"merge", "Joins the tables of a study's shares into the table one run would have written.",
     "TABLE.json"},
    {"calibrate",
     "Fits the soil permeability, or with --fit up to three inputs, to a pressure field extension test (the "
     "test point modelled as a pit on the building of --design, of CASE.json or of the options; the "
     "permeability given is the trial one) and compares the model's vacuum with the test holes'.",
     "CASE.json"},
    {"serve",
     "Serves the workbench to a browser on this computer: the cases of a folder, run as radon-model runs "
     "them.",
     nullptr},
    {"layout",
     "Draws the plan of a case file (slab, pits, mats, pipes, test holes) to scale, running nothing.",
     "CASE.json"},
};

// Shown under the help of each command but serve, whose statuses read differently; both texts have
// to stay in step with the exit codes.
const char* const kFooter =
    "Options take their value as the next argument or after '=' (--length=60).\n"
    "Exit status: 0 done, 1 inputs refused or files not written, 2 usage error,\n"
    "130 stopped by Ctrl+C, 143 by SIGTERM, 129 by SIGHUP (nothing written).";

// serve runs until it is stopped, which is its usual end.
const char* const kServeFooter =
    "Exit status: 0 ended by Ctrl+C, SIGTERM or SIGHUP, 1 the folder or the port refused,\n"
    "2 usage error.";

// Compares the text with the options of all commands, not just the current one, so --jobs counts
// as an option name even while pit is being read. The text must match whole, which is why callers
// cut off "=value" first. --help and --version are in no table and are not recognised here.
bool isOptionName(const std::string& text) {
    for (const CommandText& command : kCommands)
        for (const OptionText* option : optionsOf(command.name))
            if (text == option->name) return true;
    return false;
}

std::string lowerCase(std::string_view text) {
    std::string lower(text);
    // std::tolower is undefined for negative values other than EOF, and a non-ASCII byte is
    // negative where char is signed, so each byte goes through unsigned char.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}

// Splits at every comma and keeps empty pieces: "25,,400" gives three parts with an empty one in
// the middle, and an empty text gives one empty part. Callers can therefore check the count first
// and leave an empty part to the number parsing.
std::vector<std::string> commaParts(const std::string& text) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = text.find(',', start);
        // For the last part comma is npos, so the count is far larger than what is left and substr
        // stops at the end of the text.
        parts.push_back(text.substr(start, comma - start));
        if (comma == std::string::npos) return parts;
        start = comma + 1;
    }
}

// Accepts a decimal int that fills the whole text, with an optional minus sign. "12x", "+3", " 3"
// and a number too large for an int all give nullopt; range checks are left to the callers.
std::optional<int> wholeNumber(const std::string& text) {
    int number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    // from_chars is content with a valid start, so for "12x" it reports no error and stops at the
    // x; comparing end with the end of the text is what refuses it.
    if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return number;
}

// The command line of one command as CLI11 reads it: the values of each option as given, which
// are then read into the request with the messages of radon-model.
struct CommandLine {
    // Its options keep the addresses of strings, vectors and flags in the maps below, so this
    // struct must stay alive and in place until parsing is over.
    std::unique_ptr<CLI::App> app;
    // Not owned: the subcommands belong to app.
    std::map<std::string, CLI::App*> commands;
    // Each occurrence of an option in the order typed, filled by callbacks during the parse;
    // ValueReader works from these.
    std::map<std::string, std::map<std::string, std::vector<std::string>>> values;  // command, option
    std::map<std::string, std::vector<std::string>> files;
    // Only gives CLI11 a string to bind each option to; nothing here reads it back, and for a
    // repeated option it would keep just the last value.
    std::map<std::string, std::map<std::string, std::string>> lastValues;  // CLI11's own copy
    std::map<std::string, std::map<std::string, bool>> flags;              // command, option
    bool version = false;
};

// A default as a case file writes it (6e-07, 46).
std::string number(float value) {
    std::array<char, 32> text{};
    // Without a format or precision, to_chars writes the shortest text that reads back as the same
    // float, so 46 does not become 46.000000. The 32 characters are enough for any float in this
    // form.
    const auto end = std::to_chars(text.data(), text.data() + text.size(), value);
    return std::string(text.data(), end.ptr);
}

// What an option's help says besides what it is: the default of the command's model, and the
// units it may be typed in, so that --help says what a run without the option uses.
std::string optionHelp(const std::string& command, const OptionText& option) {
    // The defaults are taken from the models' own inputs instead of being typed into the texts, so
    // the help follows when a model's default changes.
    const PitInputs pit = defaultPitInputs();
    const MatInputs mat = defaultMatInputs();
    // Every command but mat shows the pit defaults. That includes calibrate, which shares
    // --length, --width and --permeability and models its test point as a pit.
    const bool isMat = command == "mat";
    const std::string name = option.name;
    std::string more;
    if (name == "--length")
        more = "default " + number(isMat ? mat.slabLength : pit.slabLength) + " ft; or in m, e.g. 15.24m";
    else if (name == "--width")
        more = "default " + number(isMat ? mat.slabWidth : pit.slabWidth) + " ft; or in m, e.g. 12.2m";
    else if (name == "--permeability")
        more = std::string(command == "calibrate" ? "the trial one; " : "") + "default " +
               number(isMat ? mat.permeability : pit.permeability) + " cm2";
    else if (name == "--radius")
        more = "default " + number(pit.pitRadius) + " cm; or in inches, e.g. 18in";
    else if (name == "--pit")
        more = "default one pit, " + number(pit.suctionX[0]) + "," + number(pit.suctionY[0]) + "," +
               number(pit.appliedPressure[0]) + "; X and Y also in m, PA also in in. w.c.: 4.9m,6m,1.6inwc";
    else if (name == "--pressure")
        more = "default " + number(mat.pressure) + " Pa; or in in. w.c., e.g. 1.6inwc";
    else if (name == "--mat-width")
        more = "default " + number(mat.matWidth) + " cm; or in inches, e.g. 19in";
    else if (name == "--mat")
        more = std::string("default one mat, ") + (mat.matPosition[0] == kAxial ? "axial" : "transversal") +
               "," + number(mat.matLength[0]) + "," + number(mat.matDistance[0]) + "; LEN and DIST also in m";
    else if (name == "--cell-cm")
        more = "default: the model's own grid; or in inches, e.g. 4in";
    else if (name == "--target")
        more = "0 to 100; default: none";
    else if (name == "--shard")
        more = "default 1/1, every case";
    else if (name == "--from")
        more = "default: the built-in inputs";
    // Options without an addition above keep their plain text, with no empty brackets after it.
    return more.empty() ? option.what : std::string(option.what) + " (" + more + ")";
}

std::unique_ptr<CommandLine> makeCommandLine() {
    // Allocated before anything is bound, because the options refer to members of this struct.
    // Returning the unique_ptr moves only the pointer, so those references stay good.
    auto line = std::make_unique<CommandLine>();
    line->app = std::make_unique<CLI::App>(
        "radon-model: the suction-pit and drainage-mat models from the command line", "radon-model");
    CLI::App& app = *line->app;
    // Unknown arguments are collected instead of making the parse throw, here and on each
    // subcommand below, so that parseBatchArguments and notTaken can word the message.
    app.allow_extras();
    // Zero commands is allowed so that a missing or unknown one reaches parseBatchArguments, which
    // lists the choices.
    app.require_subcommand(0, 1);
    // parseBatchArguments looks for --version before CLI11 runs; declaring it here also puts it in
    // the help.
    app.add_flag("--version", line->version, "show the version");
    for (const CommandText& text : kCommands) {
        CLI::App* command = app.add_subcommand(text.name, text.what);
        command->allow_extras();
        command->footer(std::string(text.name) == "serve" ? kServeFooter : kFooter);
        line->commands[text.name] = command;
        if (text.files) {
            const std::string name = text.name;
            // The callback below keeps this reference after the loop has moved on. That works
            // because a std::map leaves its elements in place as others are added; a container
            // that moves its elements would leave the reference dangling.
            std::vector<std::string>& files = line->files[name];
            const char* what = name == "run" || name == "calibrate" || name == "layout" ? "the case file"
                               : name == "study"                                        ? "the study file"
                                                 : "the tables to join";
            // merge takes any number of tables, so its positional is bound to the vector itself.
            // The other commands take one file, so theirs is bound to a single string and a
            // callback passes the name on to the same kind of list.
            if (name == "merge") {
                command->add_option(text.files, files, what)->type_name("");
            } else {
                command->add_option(text.files, line->lastValues[name][text.files], what)
                    ->type_name("")
                    ->each([&files](const std::string& file) { files.push_back(file); });
            }
        }
        for (const OptionText* option : optionsOf(text.name)) {
            if (!option->value) {
                // The flag is bound to its own bool. Refusing an override makes "--json=no" an
                // ArgumentMismatch, which parseBatchArguments reports as "--json takes no value".
                command->add_flag(option->name, line->flags[text.name][option->name], option->what)
                    ->disable_flag_override();
                continue;
            }
            // Every value of the option is kept, so that one given twice is told (and --pit taken
            // once per pit).
            std::vector<std::string>& values = line->values[text.name][option->name];
            // By default CLI11 would refuse a repeated single-value option by itself. TakeLast
            // lets it through, and the callback records each occurrence, so checkValues can refuse
            // a second --length while readPits accepts a second --pit.
            command
                ->add_option(option->name, line->lastValues[text.name][option->name],
                             optionHelp(text.name, *option))
                ->type_name(option->value)
                ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast)
                ->each([&values](const std::string& value) { values.push_back(value); });
        }
    }
    return line;
}

// Reads the values of the options into the request; returns what was not understood, or "".
class ValueReader {
  public:
    // Keeps references only: parsed is filled in place, and both it and the CommandLine that owns
    // values must outlive the reader.
    ValueReader(ParsedCommandLine& parsed, const std::map<std::string, std::vector<std::string>>& values)
        : parsed_(parsed), request_(parsed.request), values_(values) {}

    // Each option once (but --pit and --mat), with a value that is not the next option's name.
    std::string checkAll() const {
        // The map is sorted by name, so with two faulty options the alphabetically first is
        // reported, whatever the order typed.
        for (const auto& [name, given] : values_) {
            if (given.empty()) continue;
            if (std::string problem = checkValues(name, given); !problem.empty()) return problem;
        }
        return "";
    }

    // Reads every option by name, whatever the command; one that was not given, or that the
    // command does not have, has no values and leaves its field untouched. Relies on checkAll
    // having passed, since single looks only at the first value. Returns at the first problem,
    // with the fields read so far already set.
    std::string readAll() {
        // Texts copied as they stand. Whether a file exists or a combination makes sense is not
        // decided here.
        const std::pair<const char*, std::optional<std::string>*> texts[] = {
            {"--from", &request_.from},
            {"--map", &request_.mapFile},
            {"--save-case", &request_.saveCase},
            {"--fan", &request_.fanCurve},
            {"--maps", &parsed_.study.mapsDir},
            {"--files", &parsed_.study.filesDir},
            {"--test", &parsed_.calibrate.testFile},
            {"--design", &parsed_.calibrate.design},
            {"--report", &parsed_.report},
            {"--fit", &parsed_.calibrate.fit},
            {"--client", &request_.project.client},
            {"--address", &request_.project.address},
            {"--date", &request_.project.date},
            {"--author", &request_.project.author},
            {"--dir", &parsed_.serve.dir},
            {"--host", &parsed_.serve.host},
            {"--layout", &request_.layoutFile}};
        for (const auto& [name, field] : texts)
            if (const std::string* value = single(name)) *field = *value;
        if (const std::string* out = single("--out")) {
            // checkValues lets an empty --out through so that it gets this message about a
            // directory and not the one about a file name.
            if (out->empty()) return "--out needs a directory";
            request_.outDir = *out;
        }
        // Plain numbers, which take no unit; the limits of --target follow below, those of
        // --price-per-kwh and --criterion-pa in parseBatchArguments.
        const std::pair<const char*, std::optional<OptionNumber>*> numbers[] = {
            {"--permeability", &request_.permeability},
            {"--target", &parsed_.study.target},
            {"--price-per-kwh", &request_.pricePerKWh},
            {"--criterion-pa", &request_.criterionPa}};
        for (const auto& [name, field] : numbers) {
            const std::string* value = single(name);
            if (!value) continue;
            *field = parseOptionNumber(*value);
            if (!*field) return std::string(name) + ": '" + *value + "' is not a number";
        }
        // Lengths, sizes and suctions may carry their unit (batch/typed_number.h).
        const std::tuple<const char*, std::optional<OptionNumber>*, TypedKind> quantities[] = {
            {"--length", &request_.slabLength, TypedKind::Distance},
            {"--width", &request_.slabWidth, TypedKind::Distance},
            {"--radius", &request_.pitRadius, TypedKind::SmallLength},
            {"--pressure", &request_.pressure, TypedKind::Suction},
            {"--mat-width", &request_.matWidth, TypedKind::SmallLength},
            {"--cell-cm", &request_.cellCm, TypedKind::SmallLength}};
        for (const auto& [name, field, kind] : quantities) {
            const std::string* value = single(name);
            if (!value) continue;
            // Fresh for each option, so a message cannot carry over from the one before.
            std::string why;
            *field = parseTypedNumber(*value, kind, why);
            if (!*field) return std::string(name) + ": " + why;
        }
        // Tested on the exact double, both ends included. Written as the negation of "in range" so
        // that a NaN, for which every comparison is false, would be refused too.
        if (parsed_.study.target && !(parsed_.study.target->exact >= 0 && parsed_.study.target->exact <= 100))
            return "--target: '" + parsed_.study.target->text + "' is not a share of the slab (0 to 100 %)";
        if (std::string problem = readPits(); !problem.empty()) return problem;
        if (std::string problem = readMats(); !problem.empty()) return problem;
        if (const std::string* jobs = single("--jobs")) {
            const std::optional<int> count = wholeNumber(*jobs);
            // Tells a number too large for an int from a text that is no number. For "99999999999"
            // count is empty but all characters are digits, so the message is "more than"; "abc"
            // and "-3" fall through to "not a count of 1 or more".
            const bool digits = !jobs->empty() && jobs->find_first_not_of("0123456789") == std::string::npos;
            if ((count && *count > kMostStudyJobs) || (!count && digits))
                return "--jobs: '" + *jobs + "' is more than " + std::to_string(kMostStudyJobs) +
                       ", the most cases a study runs at a time";
            if (!count || *count < 1) return "--jobs: '" + *jobs + "' is not a count of 1 or more";
            parsed_.study.jobs = *count;
        }
        if (const std::string* port = single("--port")) {
            const std::optional<int> number = wholeNumber(*port);
            // 0 is accepted and passed on; 70000 and "80a" are refused, the second because
            // wholeNumber returns nothing.
            if (!number || *number < 0 || *number > 65535)
                return "--port: '" + *port + "' is not a port from 0 to 65535";
            parsed_.serve.port = *number;
        }
        if (const std::string* solver = single("--solver")) {
            // Set for "exact" as well, so that a solver asked for by name can be told from the
            // default.
            request_.solverGiven = true;
            if (*solver == "exact") {
                request_.solver = BatchSolver::Exact;
            } else if (*solver == "converged") {
                request_.solver = BatchSolver::Converged;
            } else {
                return "--solver: '" + *solver + "' is not exact or converged";
            }
        }
        // Ends the method when --shard was given, so reading for a further option has to go above
        // this line.
        if (const std::string* shard = single("--shard")) return readShard(*shard);
        return "";
    }

  private:
    static std::string checkValues(const std::string& name, const std::vector<std::string>& given) {
        // Only --pit and --mat may repeat; an option that should be repeatable has to be named
        // here too.
        if (given.size() > 1 && name != "--pit" && name != "--mat") return name + " is given twice";
        for (const std::string& value : given) {
            // CLI11 takes the next argument as the value even when it is an option, so "--length
            // --width=40" arrives as the value "--width=40". Cutting at '=' leaves "--width", a
            // known name, and the message says that --length lacks its value.
            if (isOptionName(value.substr(0, value.find('=')))) return name + " needs a value";
            if (value.empty() && name != "--out") return name + " needs a file name";
        }
        return "";
    }

    // Returns nullptr when the option was not given. The pointer leads into values_, so it is good
    // for as long as the CommandLine is.
    const std::string* single(const std::string& name) const {
        const auto found = values_.find(name);
        return found == values_.end() || found->second.empty() ? nullptr : &found->second.front();
    }

    const std::vector<std::string>& all(const std::string& name) const {
        // Static because the method returns a reference, which a local vector would not survive.
        static const std::vector<std::string> none;
        const auto found = values_.find(name);
        return found == values_.end() ? none : found->second;
    }

    std::string readPits() {
        for (const std::string& value : all("--pit")) {
            // Tested before the push, so a value beyond the limit is refused before it is even
            // split. The message spells the limit out and must change together with
            // kMaxPitOptions.
            if (request_.pits.size() == kMaxPitOptions) return "--pit: at most 3 pits";
            const std::vector<std::string> parts = commaParts(value);
            std::optional<OptionNumber> x, y, pressure;
            std::string why;
            if (parts.size() == 3) {
                // Each part is parsed only if the one before it succeeded, so why still describes
                // the first that failed. With other than three parts nothing is parsed, and the
                // empty x leads to the general message below.
                x = parseTypedNumber(parts[0], TypedKind::Distance, why);
                if (x) y = parseTypedNumber(parts[1], TypedKind::Distance, why);
                if (y) pressure = parseTypedNumber(parts[2], TypedKind::Suction, why);
            }
            // A wrong unit gets parseTypedNumber's own explanation, any other mistake the general
            // form with examples. The choice hangs on this phrase, so rewording it in
            // parseTypedNumber would turn unit errors into general ones.
            if (why.find("a unit not understood") != std::string::npos) return "--pit: " + why;
            if (!x || !y || !pressure)
                return "--pit: '" + value +
                       "' is not X,Y,PA (ft, ft, Pa), e.g. --pit 25,25,400 or --pit 4.9m,6m,1.6inwc";
            request_.pits.push_back({*x, *y, *pressure});
        }
        return "";
    }

    std::string readMats() {
        for (const std::string& value : all("--mat")) {
            if (request_.mats.size() == kMaxMatOptions) return "--mat: at most 2 mats";
            const std::vector<std::string> parts = commaParts(value);
            std::optional<OptionNumber> position, length, distance;
            if (parts.size() == 3) {
                // Case is ignored for the two words, so "Axial,25,20" is accepted; the text kept
                // in the OptionNumber is still the one typed.
                const std::string word = lowerCase(parts[0]);
                if (word == "axial") {
                    // The words become the numbers that may also be typed, 1 for axial and -1 for
                    // transversal, so later code sees a single form.
                    position = OptionNumber{1, 1, parts[0]};
                } else if (word == "transversal") {
                    position = OptionNumber{-1, -1, parts[0]};
                } else {
                    position = parseOptionNumber(parts[0]);
                }
                std::string why;
                // The assignment is the condition: distance is parsed only once length holds a
                // value, which keeps why about the first part that failed.
                if ((length = parseTypedNumber(parts[1], TypedKind::Distance, why)))
                    distance = parseTypedNumber(parts[2], TypedKind::Distance, why);
                // Matched by the same phrase as in readPits, so both depend on that wording.
                if (why.find("a unit not understood") != std::string::npos) return "--mat: " + why;
            }
            if (!position || !length || !distance)
                return "--mat: '" + value +
                       "' is not POS,LEN,DIST (axial or transversal, ft, ft), e.g. --mat axial,25,20";
            request_.mats.push_back({*position, *length, *distance});
        }
        return "";
    }

    // For "3/8" the slash is at 1, giving shard 3 and shards 8. Without a slash shards stays
    // empty, and in "1/2/3" the rest "2/3" is no whole number, so both are refused.
    std::string readShard(const std::string& value) {
        const std::size_t slash = value.find('/');
        const std::optional<int> shard = wholeNumber(value.substr(0, slash));
        const std::optional<int> shards =
            slash == std::string::npos ? std::nullopt : wholeNumber(value.substr(slash + 1));
        // Shares count from 1: "8/8" is the last one, while "0/8" and "9/8" are refused. Both
        // fields are written only after this test, so they change together or not at all.
        if (!shard || !shards || *shards < 1 || *shard < 1 || *shard > *shards)
            return "--shard: '" + value +
                   "' is not K/N, the K-th of N shares (1 <= K <= N), e.g. --shard 3/8";
        parsed_.study.shard = *shard;
        parsed_.study.shards = *shards;
        return "";
    }

    ParsedCommandLine& parsed_;
    BatchRequest& request_;
    const std::map<std::string, std::vector<std::string>>& values_;
};

bool isIn(const std::vector<const OptionText*>& options, const std::string& name) {
    // name is a std::string, so == compares the characters and not the pointers.
    return std::any_of(options.begin(), options.end(), [&](const OptionText* o) { return name == o->name; });
}

// Why an argument the command does not take was given.
std::string notTaken(const std::string& command, const std::string& arg) {
    // rfind with position 0 tests only the start of the text. A stray word and a single-dash
    // argument such as "-x" both end here.
    if (arg.rfind("--", 0) != 0) return "unexpected argument " + arg;
    const std::string name = arg.substr(0, arg.find('='));
    // The specific explanations come first, since for study, merge, calibrate, serve and layout
    // the general test below would also match. pit, mat and run are not in that test, so "pit
    // --jobs 4" gets "unknown option --jobs".
    if (command == "pit" && isIn(kMatOnly, name)) return name + " is an option of the mat model";
    if (command == "mat" && isIn(kPitOnly, name)) return name + " is an option of the pit model";
    if (command == "run" && isIn(kModelInputs, name))
        return name + " is not an option of run (the case file gives the inputs)";
    if (command == "calibrate" && (name == "--radius" || name == "--pit"))
        return name + " is not an option of calibrate (the test file gives the test point)";
    if ((command == "study" || command == "merge" || command == "calibrate" || command == "serve" ||
         command == "layout") &&
        isOptionName(name))
        return name + " is not an option of " + command;
    return "unknown option " + name;
}

}  // namespace

std::optional<OptionNumber> parseOptionNumber(std::string_view text) {
    // The float decides whether the text is a number at all; without it there is no result,
    // whatever parseDecimal would say.
    const std::optional<float> value = parseNumber(text);
    if (!value) return std::nullopt;
    // The same decimal read as a double: its exact value, which the entry screen's ranges check.
    const std::optional<double> exact = parseDecimal(text);
    // The float nearest to 0.1, widened to double, is slightly above 0.1, so a limit checked on it
    // could refuse a value typed exactly at the limit. If the decimal reading fails, the widened
    // float stands in.
    return OptionNumber{*value, exact.value_or(*value), std::string(text)};
}

ParsedCommandLine parseBatchArguments(const std::vector<std::string>& args) {
    ParsedCommandLine parsed;
    // Marks parsed as an error and returns a copy of it, so fields read earlier may still be set
    // in the result. Messages quote what the user typed, which is why control characters are taken
    // out before they are kept.
    const auto usageError = [&](const std::string& error) {
        parsed.command = BatchCommand::UsageError;
        parsed.error = withoutControlCharacters(error);
        return parsed;
    };
    // Looks at every argument, wherever it stands, before anything else is checked, so "--version"
    // wins over errors elsewhere on the line. If --help is there too, this is skipped and the
    // parse below decides.
    if (std::find(args.begin(), args.end(), "--version") != args.end() &&
        std::find(args.begin(), args.end(), "--help") == args.end()) {
        parsed.command = BatchCommand::Version;
        return parsed;
    }
    const std::unique_ptr<CommandLine> line = makeCommandLine();
    // CLI11 takes the arguments last first.
    std::vector<std::string> reversed(args.rbegin(), args.rend());
    // CallForHelp and ArgumentMismatch both derive from ParseError, so the general handler has to
    // stay last or it would catch them first.
    try {
        line->app->parse(reversed);
    } catch (const CLI::CallForHelp&) {
        parsed.command = BatchCommand::Help;
        // The text is that of the command the help was asked for; if no command was parsed,
        // helpText keeps its initial value.
        for (const auto& [name, command] : line->commands)
            if (command->parsed()) parsed.helpText = command->help("radon-model");
        return parsed;
    } catch (const CLI::ArgumentMismatch& error) {
        // A value missing at the end, or a value given to a flag.
        const std::string what = error.what();
        // "json was given a disallowed flag override"
        if (what.find("flag override") != std::string::npos)
            return usageError("--" + what.substr(0, what.find(' ')) + " takes no value");
        // Keeps what stands before the first colon, the option's name; a message without a colon
        // is kept whole.
        return usageError(what.substr(0, what.find(':')) + " needs a value");
    } catch (const CLI::ParseError& error) {
        return usageError(error.what());
    }
    std::string command;
    // At most one command can be parsed, as makeCommandLine requires, so the loop finds that one
    // or leaves the name empty.
    for (const auto& [name, app] : line->commands)
        if (app->parsed()) command = name;
    if (command.empty()) {
        // args[0] below needs at least one argument, so the empty command line is answered first.
        if (args.empty())
            return usageError("say what to run: pit, mat, run, study, merge, calibrate or layout");
        return usageError("unknown command " + args[0] +
                          " (pit, mat, run, study, merge, calibrate or layout)");
    }
    ValueReader reader(parsed, line->values[command]);
    // Comes before the leftovers on purpose. In "--length --width 40" the option --length takes
    // "--width" as its value and 40 is left over; this order blames --length instead of calling 40
    // unexpected.
    if (std::string problem = reader.checkAll(); !problem.empty()) return usageError(problem);
    // Only the first leftover is reported, with the reason notTaken finds for it.
    const std::vector<std::string> extra = line->commands[command]->remaining();
    if (!extra.empty()) return usageError(notTaken(command, extra.front()));

    // Merge is the fallback, so a command added to kCommands without a branch here would run as
    // merge.
    parsed.task = command == "pit" || command == "mat" ? BatchTask::Model
                  : command == "run"                   ? BatchTask::Case
                  : command == "study"                 ? BatchTask::Study
                  : command == "calibrate"             ? BatchTask::Calibrate
                  : command == "serve"                 ? BatchTask::Serve
                  : command == "layout"                ? BatchTask::Layout
                                                       : BatchTask::Merge;
    // Pit also stands for the commands that have no model of their own on the command line, run
    // and study among them.
    parsed.request.model = command == "mat" ? BatchModel::Mat : BatchModel::Pit;
    // Looking up a flag the command does not have adds it as false, so the four flags can be read
    // without asking which command this is.
    parsed.request.json = line->flags[command]["--json"];
    parsed.request.large = line->flags[command]["--large"];
    parsed.request.refine = line->flags[command]["--refine"];
    parsed.serve.open = line->flags[command]["--open"];
    parsed.files = line->files[command];
    // These commands need exactly one file. The count is checked before the values are read, so a
    // missing file is reported ahead of a bad number.
    if (parsed.task == BatchTask::Case || parsed.task == BatchTask::Study ||
        parsed.task == BatchTask::Layout) {
        if (parsed.files.size() > 1) return usageError("unexpected argument " + parsed.files[1]);
        if (parsed.files.empty())
            return usageError(command +
                              (command == "study" ? ": give the study file" : ": give the case file"));
    }
    if (parsed.task == BatchTask::Merge && parsed.files.empty()) return usageError("merge: give the tables");
    // The case file of calibrate is optional, so only a second one is an error.
    if (parsed.task == BatchTask::Calibrate && parsed.files.size() > 1)
        return usageError("unexpected argument " + parsed.files[1]);
    // Everything below looks at fields that readAll fills, so it has to stay after this call.
    if (std::string problem = reader.readAll(); !problem.empty()) return usageError(problem);
    if (parsed.task == BatchTask::Calibrate && !parsed.calibrate.testFile)
        return usageError("calibrate: give the test file (--test TEST.csv)");
    // Both ends are allowed: -4 passes, while 4, a suction typed without its minus sign, is
    // refused. An option that was not given skips the test.
    if (const auto& c = parsed.request.criterionPa; c && !(c->exact >= -2000 && c->exact <= 0))
        return usageError("--criterion-pa: " + c->text +
                          " is not a pressure from -2000 to 0 Pa (negative under suction)");
    if (const auto& p = parsed.request.pricePerKWh; p && !(p->exact >= 0 && p->exact <= 1000))
        return usageError("--price-per-kwh: " + p->text + " is not a price from 0 to 1000 a kWh");
    // layout's own --map lands in the shared mapFile field; for this command it is required, as
    // the picture is all that it makes.
    if (parsed.task == BatchTask::Layout && !parsed.request.mapFile)
        return usageError("layout: give the picture to draw (--map plan.png)");
    // command is not assigned on this path, so a successful parse returns it with its initial
    // value, and task tells what to run.
    return parsed;
}

}  // namespace radon
