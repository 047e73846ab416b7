// JSON written in the fewest digits that read back as the same double: nlohmann's own writer
// gives 17 digits for some values (22.439330000000002 for 22.43933), which a reader takes for a
// figure of that precision.
#include <gtest/gtest.h>

#include "batch/json_text.h"
#include "batch/study_table.h"

namespace radon {
namespace {

TEST(JsonOutput, WritesEachFractionInItsFewestDigits) {
    struct Case {
        CaseJson json;
        std::string text;
    };
    const Case cases[] = {
        {derivedJson(22.43933), "22.43933"},
        {derivedJson(0.2432449), "0.2432449"},
        {derivedJson(77.33643), "77.33643"},
        {CaseJson(25.0), "25.0"},
        {CaseJson(-1310.3164672851563), "-1310.3164672851563"},  // every digit of a model's flow stays
        {CaseJson(6e-07), "6e-07"},
        {CaseJson(3), "3"},
        {CaseJson::parse(R"({"fan_flow_Ls": 1, "text": "a \"22.439330000000002\" b", "-1.50": [0.1]})"),
         R"({"fan_flow_Ls":1,"text":"a \"22.439330000000002\" b","-1.50":[0.1]})"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(jsonOutput(c.json), c.text);
        EXPECT_EQ(CaseJson::parse(jsonOutput(c.json)), c.json) << "reads back as the same value";
    }
    CaseJson fan = CaseJson::object();
    fan["fan_flow_Ls"] = derivedJson(22.43933);
    EXPECT_EQ(jsonOutput(fan, 2), "{\n  \"fan_flow_Ls\": 22.43933\n}");
}

}  // namespace
}  // namespace radon
