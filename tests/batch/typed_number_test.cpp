// Quantities typed with their unit, as contractors give them: read from tables of texts, and a run
// given its inputs in metres, inches and inches of water is the run of the same inputs in the
// models' units.
#include "batch/typed_number.h"

#include <gtest/gtest.h>

#include "batch/case_file.h"
#include "tests/batch/batch_fixture.h"

namespace radon {
namespace {

using testing::BatchResult;
using testing::runRadonModel;
using testing::TempDir;

TEST(TypedNumber, NumbersReadInTheirUnits) {
    const struct {
        const char* text;
        TypedKind kind;
        double exact;  // in ft, cm or Pa
        const char* shown;
    } read[] = {
        {"16.5", TypedKind::Distance, 16.5, "16.5 ft"},
        {"16.5ft", TypedKind::Distance, 16.5, "16.5 ft"},
        {"16.5 FT", TypedKind::Distance, 16.5, "16.5 ft"},
        // 4.9 m / 0.3048 m = 16.0761154855... ft, kept to 12 digits.
        {"4.9m", TypedKind::Distance, 16.0761154856, "4.9 m (16.07611 ft)"},
        // 21.336 m is 70 ft exactly once rounded to 12 digits (the double quotient is not).
        {"21.336m", TypedKind::Distance, 70, "21.336 m (70 ft)"},
        {"1e1m", TypedKind::Distance, 32.8083989501, "1e1 m (32.8084 ft)"},
        {"46cm", TypedKind::SmallLength, 46, "46 cm"},
        {"18in", TypedKind::SmallLength, 45.72, "18 in. (45.72 cm)"},
        {"18 inches", TypedKind::SmallLength, 45.72, "18 in. (45.72 cm)"},
        {"400Pa", TypedKind::Suction, 400, "400 Pa"},
        // 1.6 x 249.0889 Pa = 398.54224 Pa.
        {"1.6inwc", TypedKind::Suction, 398.54224, "1.6 in. w.c. (398.5422 Pa)"},
        {"1.6 in. w.c.", TypedKind::Suction, 398.54224, "1.6 in. w.c. (398.5422 Pa)"},
        {"1.6inH2O", TypedKind::Suction, 398.54224, "1.6 in. w.c. (398.5422 Pa)"},
        {"1.245D2", TypedKind::Suction, 124.5, "1.245D2 Pa"},
    };
    for (const auto& r : read) {
        std::string problem;
        const std::optional<OptionNumber> number = parseTypedNumber(r.text, r.kind, problem);
        ASSERT_TRUE(number) << r.text << ": " << problem;
        EXPECT_NEAR(number->exact, r.exact, 1e-9 * r.exact) << r.text;
        EXPECT_EQ(number->value, static_cast<float>(number->exact)) << r.text;
        EXPECT_EQ(numberWithUnit(*number, modelUnitOf(r.kind)), r.shown) << r.text;
    }
    std::string ignored;
    EXPECT_EQ(parseTypedNumber("21.336m", TypedKind::Distance, ignored)->exact, 70.0) << "exactly";

    const struct {
        const char* text;
        TypedKind kind;
        const char* problem;
    } refused[] = {
        {"16cm", TypedKind::Distance, "'16cm': a unit not understood (ft or m, e.g. 16.5 or 4.9m)"},
        {"18ft", TypedKind::SmallLength, "'18ft': a unit not understood (cm or in., e.g. 46 or 18in)"},
        {"1.6m", TypedKind::Suction, "'1.6m': a unit not understood (Pa or in. w.c., e.g. 400 or 1.6inwc)"},
        {"5O", TypedKind::Distance, "'5O' is not a number"},
        {"m", TypedKind::Distance, "'m' is not a number"},
        {"nanm", TypedKind::Distance, "'nanm' is not a number"},
        {"", TypedKind::Suction, "'' is not a number"},
    };
    for (const auto& r : refused) {
        std::string problem;
        EXPECT_FALSE(parseTypedNumber(r.text, r.kind, problem)) << r.text;
        EXPECT_EQ(problem, r.problem);
    }
}

// 15.24 m is 50 ft and 7.62 m 25 ft: the default pit typed in metres is the default run, bit for
// bit; 1.6 in. w.c. and 18 in. are saved as the single-precision values of their conversions.
TEST(TypedNumber, ARunTypedInOtherUnitsIsTheRunInTheModelsUnits) {
    TempDir a, b;
    const BatchResult metric = runRadonModel({"pit", "--length", "15.24m", "--width", "15.24 m", "--pit",
                                              "7.62m,7.62m,400Pa", "--out", a.path().string()});
    const BatchResult feet = runRadonModel({"pit", "--out", b.path().string()});
    ASSERT_EQ(metric.status, 0) << metric.err;
    EXPECT_EQ(metric.out, feet.out);
    EXPECT_EQ(a.read("contour.dat"), b.read("contour.dat"));

    ASSERT_EQ(runRadonModel({"pit", "--pit", "4.9m,6m,1.6inwc", "--radius", "18in", "--save-case",
                             (a / "case.json").string(), "--out", a.path().string()})
                  .status,
              0);
    const CaseJson saved = CaseJson::parse(a.read("case.json"));
    EXPECT_EQ(saved["pits"][0]["x_ft"].get<float>(), static_cast<float>(4.9 / 0.3048));
    EXPECT_EQ(saved["pits"][0]["y_ft"].get<float>(), static_cast<float>(6 / 0.3048));
    EXPECT_EQ(saved["pits"][0]["suction_pa"].get<float>(), static_cast<float>(1.6 * 249.0889));
    EXPECT_EQ(saved["pit_radius_cm"].get<float>(), 45.72f);

    // A mat's suction, length and distance; and a value refused names the value as typed.
    ASSERT_EQ(runRadonModel({"mat", "--pressure", "1.6inwc", "--mat", "axial,7.62m,6.096m", "--mat-width",
                             "19in", "--save-case", (a / "mat.json").string(), "--out", a.path().string()})
                  .status,
              0);
    const CaseJson mat = CaseJson::parse(a.read("mat.json"));
    EXPECT_EQ(mat["suction_pa"].get<float>(), static_cast<float>(1.6 * 249.0889));
    EXPECT_EQ(mat["mats"][0]["length_ft"].get<float>(), 25.0f);
    EXPECT_EQ(mat["mats"][0]["distance_ft"].get<float>(), 20.0f);
    EXPECT_EQ(mat["mat_width_cm"].get<float>(), 48.26f);
    EXPECT_EQ(
        runRadonModel({"pit", "--radius", "20in", "--out", a.path().string()}).err,
        "radon-model pit: refused: pit radius 20 in. (50.8 cm) is outside the range of the entry screen "
        "(30 to 50 cm)\n");
}

}  // namespace
}  // namespace radon
