/*
 * Puts the outcome of the input checks into words: a broken rule with the values that broke it, or
 * the reason a run was refused. matRuleText and matRunRefusalText take a finished verdict and test
 * nothing themselves, while brokenMatRuleText calls brokenMatRule first. An empty text means there
 * is nothing to report.
 */
#include "model/mat_rule_text.h"

#include "model/plain_number.h"
#include "model/units.h"

namespace radon {

namespace {

std::string matName(int mat) {
    return "DRAINMAT (" + std::to_string(mat) + ")";
}

}  // namespace

std::string matRuleText(const MatInputs& in, const BrokenMatRule& broken) {
    // broken.mat must be 1 or 2, because the mat's values are read at index mat - 1.
    const std::size_t m = static_cast<std::size_t>(broken.mat - 1);
    const std::string name = matName(broken.mat);
    switch (broken.rule) {
        case MatRule::HasLength:
            return name + " has no length";
        case MatRule::LeavesMargin: {
            // Only axial and transversal mats can break this rule, so a mat that is not axial can
            // be named transversal.
            const bool axial = in.matPosition[m] == kAxial;
            const float margin = matMargin(broken.mat);
            // The same limit as the rule tests: mat 2 with its 5 ft margin on a 50 ft side gives
            // 45 ft.
            const float longest = (axial ? in.slabLength : in.slabWidth) - margin;
            return name + " is " + plainNumber(in.matLength[m]) +
                   " ft long: " + (axial ? "an axial" : "a transversal") + " mat may be at most the slab " +
                   (axial ? "length" : "width") + " less " + plainNumber(margin) + " ft, " +
                   plainNumber(longest) + " ft";
        }
        case MatRule::ClearOfEdge:
            return name + " lies " + plainNumber(in.matDistance[m]) +
                   " ft from the slab edge: at least 2 ft is needed";
    }
    // Reached only by a value outside the enum, as each rule returns above.
    return "";
}

std::string brokenMatRuleText(const MatInputs& inputs) {
    const std::optional<BrokenMatRule> broken = brokenMatRule(inputs);
    return broken ? matRuleText(inputs, *broken) : "";
}

std::string matRunRefusalText(const MatRunRefusal& refusal) {
    // Made for every problem but used only where the text names a single mat. MatsShareCells
    // speaks of both mats, although its refusal carries mat 2.
    const std::string mat = matName(refusal.mat);
    switch (refusal.problem) {
        case MatRunProblem::None:
            return "";
        case MatRunProblem::MatPosition:
            return mat + " POSITION MUST BE 1 (AXIAL) OR -1 (TRANSVERSAL)";
        case MatRunProblem::NoPressure:
            return "A PRESSURE OF 0 Pa DRAWS NO FLOW: THE ANALYSIS COULD NEVER END";
        case MatRunProblem::NoPermeability:
            return "A PERMEABILITY OF 0 cm2 LETS NO FLOW: THE ANALYSIS COULD NEVER END";
        case MatRunProblem::NoFlow:
            return "PRESSURE AND PERMEABILITY ARE TOO SMALL TO DRAW ANY FLOW";
        case MatRunProblem::FlowTooLarge:
            return "PRESSURE AND PERMEABILITY ARE TOO LARGE: THE FLOWS WOULD BE INFINITE";
        case MatRunProblem::GridTooSmall:
            return "THE SLAB IS TOO SMALL FOR CELLS AS WIDE AS THE DRAINMAT";
        case MatRunProblem::GridTooLarge:
            return "THE GRID HAS TOO MANY CELLS FOR THE MEMORY OF THIS COMPUTER";
        case MatRunProblem::MatOutsideGrid:
            return mat + " DOES NOT LIE WITHIN THE SLAB, CLEAR OF ITS EDGES";
        case MatRunProblem::MatsShareCells:
            return "THE TWO DRAINMATS LIE ON THE SAME CELLS: THE ANALYSIS COULD NEVER END";
    }
    return "";
}

}  // namespace radon
