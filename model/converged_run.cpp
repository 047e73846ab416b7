/*
 * Solves a pressure field to a small residual and turns the solution into flows and an efficiency.
 * The pit and mat entry points each put their starting state into the field, hand it to
 * solveConvergedField with a mask of the held cells, and afterwards let the relaxation's own
 * balance function measure the solved field. An abandoned solve passes through both as an empty
 * result.
 */
#include "model/converged_run.h"

#include "model/converged_system.h"
#include "model/mat_model.h"
#include "model/pit_model.h"

namespace radon {

FlowSummary ConvergedRun::summary() const {
    FlowSummary s;
    s.flowIn = static_cast<float>(openFaceFlow);
    s.flowOut = static_cast<float>(fixedCellFlow);
    s.counter = static_cast<float>(iterations);
    s.efficiency = efficiency;
    return s;
}

std::optional<ConvergedRun> solveConvergedField(PressureField& field, const TopLayerMask& fixed,
                                                float faceFactor, float faceArea,
                                                const ConvergedControls& controls,
                                                const std::vector<TopLayerMask>& regions) {
    const FieldSystem system(field, fixed);
    StructuredSolveControls solve;
    solve.relativeResidual = controls.relativeResidual;
    solve.maxIterations = controls.maxIterations;
    solve.iterationDone = controls.iterationDone;
    solve.cancel = controls.cancel;
    solve.solver = controls.solver;
    const StructuredSolution solution = solveStructured(system.system(), solve);
    // Only a cancelled solve leaves here, before any of its values are stored in the field. One
    // that ends short of the residual for another reason goes on: its values are stored and
    // measured, with converged false.
    if (solution.status == StructuredSolveStatus::Cancelled) return std::nullopt;

    ConvergedRun run;
    run.iterations = solution.iterations;
    run.relativeResidual = solution.relativeResidual;
    run.converged = solution.status == StructuredSolveStatus::Converged;
    // Turns a sum of pressure differences over cell faces into a flow. A held cell at -10 beside
    // one at -7 adds -3 to the first sum below; an inner cell at -1 beside an outer one at 0 adds
    // -1 to the second, so the two flows agree in sign.
    const double perPascal = static_cast<double>(faceFactor) * faceArea;
    run.fixedCellFlow = system.fixedCellDifferences(solution.values) * perPascal;
    run.openFaceFlow = system.openFaceDifferences(solution.values) * perPascal;
    for (const TopLayerMask& region : regions)
        run.heldRegionFlow.push_back(system.fixedCellDifferences(solution.values, region) * perPascal);
    system.store(solution.values, field);
    // Counts in the field itself, so it has to come after store.
    run.efficiency = efficiencyPercent(countTopCellsAtOrBelow(field, -4.0f), field.width(), field.length());
    return run;
}

std::optional<ConvergedRun> runPitConverged(PressureField& field, const PitGrid& grid,
                                            const ConvergedControls& controls) {
    initialisePitField(field, grid);
    std::vector<TopLayerMask> pits;
    for (int i = 0; i < grid.activePoints; ++i) {
        pits.emplace_back(grid.widthCells, grid.lengthCells);
        // Each mask holds one pit's single cell, so heldRegionFlow[i] is the flow of pit i.
        pits.back().fix(grid.suctionRow[i], grid.suctionColumn[i]);
    }
    std::optional<ConvergedRun> run =
        solveConvergedField(field, suctionMask(grid), grid.faceFactor, grid.faceArea, controls, pits);
    if (run) run->relaxationMeasures = pitFlowBalance(field, grid);
    return run;
}

std::optional<ConvergedRun> runMatConverged(const MatInputs& inputs, PressureField& field,
                                            const ConvergedControls& controls) {
    const MatGrid grid = matRunGrid(inputs, field);
    const MatRunConstants constants = matRunConstants(inputs);
    initialiseMatField(field, grid, constants.matPressure);
    std::optional<ConvergedRun> run =
        solveConvergedField(field, matMask(grid), constants.faceFactor, constants.faceArea, controls);
    if (run) run->relaxationMeasures = matFlowBalance(field, grid, constants);
    return run;
}

}  // namespace radon
