/*
 * Holds the help of the command line as fixed text and hands it out in two sizes. The short form
 * lists the ways to call the program and the long form is that same list followed by the options,
 * so a command's call line is edited in one place. The strings are built once, when the program
 * starts, and the two functions return references to them. Nothing here is derived from the parser
 * or the constants of the headers, so a change to an option, a limit or an exit status has to be
 * repeated in the prose by hand.
 */
#include "batch/batch_options.h"

namespace radon {

namespace {

// Ends with a newline because runCommand prints its hint "Run 'radon-model --help' for the
// options." straight after it, and the long text continues from it too. Adjacent literals are
// joined by the compiler with nothing between them, so each line has to carry its own \n.
const std::string kSynopsis =
    "Usage: radon-model pit [options]\n"
    "       radon-model mat [options]\n"
    "       radon-model run CASE.json [options]\n"
    "       radon-model study STUDY.json [options]\n"
    "       radon-model merge TABLE.json... [--out DIR]\n"
    "       radon-model calibrate --test TEST.csv [CASE.json] [options]\n"
    "       radon-model --help | --version\n";

// Opens with a newline to leave a blank line below the synopsis. Several figures restate values
// kept in code: "up to 3" pits is kMaxPitOptions, "up to 2" mats is kMaxMatOptions, and the
// statuses 0, 1, 2 and 130 are the kExit constants of batch_run.h. The statuses for signals follow
// the shell's rule of 128 plus the signal number: Ctrl+C is 2 and gives 130, SIGTERM is 15 and
// gives 143, SIGHUP is 1 and gives 129. Descriptions start after 23 characters, and continuation
// lines are indented by as many spaces.
const std::string kOptions =
    "\n"
    "Runs the suction-pit model (pit) or the drainage-mat model (mat) once, on the\n"
    "built-in default inputs changed by the options, writes the model's files and\n"
    "prints a summary of the run: cells, sweeps, flow in, flow out, efficiency.\n"
    "Flows are physical (cm3/s, L/s, cfm): ten times the figure the models label\n"
    "cm3/sec, which the files keep and the summary shows once beside them.\n"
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
    "  --report FILE.html   also write the design report: one self-contained page,\n"
    "                       made to print on A4 and Letter (also on run, study and\n"
    "                       calibrate)\n"
    "Solver and size:\n"
    "  --solver NAME        exact (default): the models' relaxation, which stops\n"
    "                       once the inflow has caught up with the outflow;\n"
    "                       converged: the same cells solved to a relative residual\n"
    "                       of 1e-8, its flows counted through every face\n"
    "  --large              go on with a slab or a mat width beyond the interactive\n"
    "                       programs' ranges (pit slab 75 ft, mat slab 150 ft, mat\n"
    "                       width 20 to 60 cm), which can take hours with the exact\n"
    "                       solver and gigabytes with the converged one\n"
    "\n"
    "run CASE.json runs the inputs of a case file (with --out, --map, --json,\n"
    "--save-case, --fan, --solver and --large as above).\n"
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
    "merge TABLE.json... joins the tables of a study's shares into the table one\n"
    "run would have written (study.csv and study.json in --out DIR).\n"
    "\n"
    "calibrate --test TEST.csv fits the soil permeability to a pressure field\n"
    "extension test (the test point modelled as a pit on the slab of CASE.json or\n"
    "of --length, --width, --permeability and --from; the permeability given is\n"
    "the trial one) and compares the model's vacuum with the test holes':\n"
    "  --save-case FILE     write the calibrated case (the test point as a pit)\n"
    "  --design CASE.json   ...or, with --save-case, that design case with the\n"
    "                       calibrated permeability; the test is modelled on the\n"
    "                       design's building\n"
    "  --map FILE.png       draw the map of the calibrated run\n"
    "  --fit PLACE,...      fit one to three inputs of the case at once (e.g.\n"
    "                       soil.permeability_cm2,pit_radius_cm) to the flow and\n"
    "                       the holes, with the converged solver\n"
    "  --json               print the calibration as one JSON object\n"
    "\n"
    "  --help               show this text\n"
    "  --version            show the version\n"
    "\n"
    "Options take their value as the next argument or after '=' (--length=60).\n"
    "'radon-model COMMAND --help' shows the options of one command.\n"
    "Exit status: 0 done, 1 inputs refused or files not written, 2 usage error,\n"
    "130 stopped by Ctrl+C, 143 by SIGTERM, 129 by SIGHUP (nothing written).\n";

// Has to stay below the two strings it joins: objects at namespace scope are initialized in their
// order within the file, and placed above them this would read strings not yet constructed. For
// the same reason the accessors below are not for use by static initializers in other source
// files, whose order relative to this one is not fixed.
const std::string kUsage = kSynopsis + kOptions;

}  // namespace

// The reference stays valid until the program's static objects are destroyed, so callers need no
// copy. runCommand prints this on the normal output when the parser left no help text for a single
// command.
const std::string& batchUsageText() {
    return kUsage;
}

// Goes to the error output below the message of what was not understood, which keeps that message
// in view instead of scrolling it away with the full options.
const std::string& batchUsageSynopsis() {
    return kSynopsis;
}

}  // namespace radon
