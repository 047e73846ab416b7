// The folder's cases through the server: listed, opened and saved inside the folder only, never
// through a link out of it, with the batch tool's messages for what does not read as a case.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <future>

#include "batch/case_file.h"
#include "tests/web/web_fixture.h"
#include "web/case_folder.h"

namespace radon {
namespace {

using testing::expectRefusal;
using testing::TempDir;

// Tests compare this byte for byte where the file must be untouched, but as parsed JSON after a
// save, because the server writes the case in its own layout.
const std::string kCase =
    R"({"model": "pit", "slab": {"length_ft": 40, "width_ft": 30}, "pits": [{"x_ft": 20, "y_ft": 15, "suction_pa": 250}]})";

// What the batch tool says of a case that does not read as one.
std::string caseProblem(const std::string& text) {
    // The expected words come from the batch reader itself, so the tests follow its wording. A
    // text that does read as a case fails the check here.
    BatchRequest request;
    std::string problem;
    EXPECT_FALSE(caseToRequest(CaseJson::parse(text), request, problem));
    return problem;
}

class ServerCases : public testing::ServerFixture {
  protected:
    // The server starts before the files exist, so what it answers must come from the folder at
    // the time of the request. Only design.json and mats.json belong in the list; each of the
    // others has one reason to be left out.
    void SetUp() override {
        startServer();
        folder.put("design.json", kCase);
        folder.put("mats.json", R"({"model": "mat"})");
        folder.put("study.json", R"({"base": {"model": "pit"}, "vary": {}})");  // not a case
        // The text is ten characters long and stops where a value is due, which is why opening it
        // reports column 11.
        folder.put("broken.json", "{\"model\": ");
        // The contents are a valid case, so only the ending of the name can keep this file out of
        // the list.
        folder.put("notes.txt", kCase);
        outside.put("secret.json", kCase);
        std::filesystem::create_symlink(outside / "secret.json", folder / "link.json");
        // The target is relative and lies in the folder itself, which shows that a link is refused
        // for being one and not for where it leads.
        std::filesystem::create_symlink("design.json", folder / "inside-link.json");
        // A folder and a named pipe both carry the right ending. Opening a pipe for reading
        // normally blocks until a writer comes, so a server that opened it without checking its
        // type could hang.
        std::filesystem::create_directory(folder / "sub.json");
        ::mkfifo((folder / "pipe.json").c_str(), 0600);
    }
    TempDir outside;
};

TEST_F(ServerCases, TheListHoldsTheFolderCasesOnly) {
    const httplib::Result result = client()->Get("/api/cases");
    ASSERT_TRUE(result);
    ASSERT_EQ(result->status, 200) << result->body;
    // JSON arrays compare in order, so this fixes the order of the list as well as its contents.
    const nlohmann::json expected = {{{"name", "design.json"}, {"model", "pit"}},
                                     {{"name", "mats.json"}, {"model", "mat"}}};
    EXPECT_EQ(bodyOf(result)["cases"], expected) << result->body;
}

// Pages list the folder at the same time: each listing reads the whole folder.
TEST_F(ServerCases, ListingsAtTheSameTimeEachSeeEveryCase) {
    // The names run from case-100.json to case-139.json; with the two cases from SetUp the folder
    // then holds 42.
    for (int i = 0; i < 40; ++i)
        folder.put("case-" + std::to_string(100 + i) + ".json", R"({"model": "pit"})");
    std::vector<std::future<std::size_t>> listings;
    for (int page = 0; page < 8; ++page) {
        listings.push_back(std::async(std::launch::async, [this] {
            // This starts above the possible count, so the first listing replaces it and one short
            // listing among the ten is enough to lower the result.
            std::size_t fewest = 1000;
            const auto lister = client();
            for (int i = 0; i < 10; ++i)
                fewest = std::min(fewest, bodyOf(lister->Get("/api/cases"))["cases"].size());
            return fewest;
        }));
    }
    // get() waits for the thread and hands on an exception thrown in it. 42 is the 40 cases added
    // above plus design.json and mats.json.
    for (auto& listing : listings) EXPECT_EQ(listing.get(), 42u);
}

TEST_F(ServerCases, OpeningGivesTheCaseAsWritten) {
    const httplib::Result result = client()->Get("/api/case?name=design.json");
    ASSERT_TRUE(result);
    ASSERT_EQ(result->status, 200) << result->body;
    EXPECT_EQ(bodyOf(result)["case"], nlohmann::json::parse(kCase));
    EXPECT_EQ(bodyOf(result)["name"], "design.json");
}

// Names out of the folder, links (wherever they point) and what is not a regular file are refused.
TEST_F(ServerCases, OpeningOutOfTheFolderIsRefused) {
    // This is a valid case that exists, so a refusal cannot come from a missing or unreadable
    // file.
    const std::string secret = (outside / "secret.json").string();
    const struct {
        // The text goes into the address as it stands, so control characters are written
        // percent-encoded: %0A is a line feed and %00 a zero byte. A forbidden name or a link
        // gives 403, an unusable file 400 and a missing one 404.
        std::string query;
        int status;
        std::string part;
    } refusals[] = {
        {"../x.json", 403, "holds '/'"},
        {"../" + outside.path().filename().string() + "/secret.json", 403, "holds '/'"},
        {secret, 403, "holds '/'"},
        {"..", 403, "not of a file in the folder"},
        {"", 403, "the name is empty"},
        {"a%0Ab.json", 403, "control character"},
        {"a%00b.json", 403, "control character"},
        {"link.json", 403, "link.json: is a link"},
        {"inside-link.json", 403, "is a link"},
        {"sub.json", 400, "sub.json: is not a regular file"},
        {"pipe.json", 400, "pipe.json: is not a regular file"},
        {"missing.json", 404, "missing.json: no such file in the folder"},
        {"broken.json", 400, "broken.json: parse error at line 1, column 11"},
        {"study.json", 400, "study.json: " + caseProblem(R"({"base": {"model": "pit"}, "vary": {}})")},
    };
    for (const auto& refusal : refusals) {
        SCOPED_TRACE(refusal.query);
        expectRefusal(client()->Get(("/api/case?name=" + refusal.query).c_str()), refusal.status,
                      refusal.part);
        // The error is one line even for a name with a line end in it.
    }
    // The file is named once, and a name with a line end is shown escaped.
    EXPECT_EQ(bodyOf(client()->Get("/api/case?name=missing.json"))["error"],
              "radon-model serve: missing.json: no such file in the folder");
    EXPECT_EQ(bodyOf(client()->Get("/api/case?name=a%0Ab.json"))["error"],
              "radon-model serve: a\\x0Ab.json: the name holds a control character");
}

TEST_F(ServerCases, SavingWritesTheCaseWholeAsRadonModelDoes) {
    const std::string text =
        R"({"model": "mat", "suction_pa": 300, "mats": [{"orientation": "axial", "length_ft": 30, "distance_ft": 12}]})";
    const httplib::Result saved = client()->Put("/api/case?name=new.json", text, "application/json");
    ASSERT_TRUE(saved);
    ASSERT_EQ(saved->status, 200) << saved->body;
    // The same bytes as radon-model's own writer gives.
    const TempDir mine;
    std::string problem;
    // The same text goes through the batch writer into a second folder, and the two files are then
    // compared byte for byte.
    ASSERT_TRUE(writeJsonFile(mine / "new.json", CaseJson::parse(text), problem)) << problem;
    EXPECT_EQ(folder.read("new.json"), mine.read("new.json"));
    // Saved over: replaced whole, and no temporary file is left beside it.
    ASSERT_EQ(client()->Put("/api/case?name=new.json", kCase, "application/json")->status, 200);
    // kCase is on one line and the writer has its own layout, so the comparison is of parsed
    // values.
    EXPECT_EQ(CaseJson::parse(folder.read("new.json")), CaseJson::parse(kCase));
    for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
        EXPECT_EQ(entry.path().filename().string().find(".part"), std::string::npos) << entry.path();
    // And it lists and opens.
    EXPECT_EQ(bodyOf(client()->Get("/api/case?name=new.json"))["case"], nlohmann::json::parse(kCase));
}

TEST_F(ServerCases, SavingWhatIsNotACaseIsRefusedWithTheBatchMessage) {
    // All four are well-formed JSON, so they get past the parser and are refused by the case
    // reader: a text where a number is due, a member it does not take, a model it does not know,
    // and an array at the top.
    const std::string cases[] = {
        R"({"model": "pit", "slab": {"length_ft": "forty"}})",
        R"({"model": "pit", "pit_radius": 40})",
        R"({"model": "dome"})",
        R"([1, 2, 3])",
    };
    for (const std::string& text : cases) {
        SCOPED_TRACE(text);
        expectRefusal(client()->Put("/api/case?name=design.json", text, "application/json"), 400,
                      "radon-model serve: design.json: " + caseProblem(text));
    }
    // This text breaks off before it is JSON at all, so the message comes from the parser and
    // caseProblem cannot supply it.
    expectRefusal(client()->Put("/api/case?name=design.json", "{\"model\"", "application/json"), 400,
                  "design.json: parse error at line 1");
    // The case that was there is untouched.
    EXPECT_EQ(folder.read("design.json"), kCase);
}

TEST_F(ServerCases, SavingOutOfTheFolderIsRefused) {
    const struct {
        std::string query;
        int status;
        std::string part;
    } refusals[] = {
        {"../escaped.json", 403, "holds '/'"}, {(outside / "escaped.json").string(), 403, "holds '/'"},
        {"link.json", 403, "is a link"},       {"sub.json", 400, "is not a regular file"},
        {"notes.txt", 400, "ends with .json"}, {"a%1Bb.json", 403, "control character"},
    };
    // Each request sends a valid case, so the refusal can only be about the name or about what
    // already stands under it.
    for (const auto& refusal : refusals) {
        SCOPED_TRACE(refusal.query);
        expectRefusal(client()->Put(("/api/case?name=" + refusal.query).c_str(), kCase, "application/json"),
                      refusal.status, refusal.part);
    }
    // This is where ../escaped.json would have landed, one level above the served folder.
    EXPECT_FALSE(std::filesystem::exists(folder.path().parent_path() / "escaped.json"));
    EXPECT_FALSE(outside.has("escaped.json"));
    EXPECT_EQ(outside.read("secret.json"), kCase);
    // A save that renamed a new file over the link would leave secret.json intact and still
    // destroy the link, so the link itself is checked too.
    EXPECT_TRUE(std::filesystem::is_symlink(folder / "link.json"));
}

TEST(FileName, OnlyAPlainNameOfTheFolderIsTaken) {
    // Spaces, brackets, a leading dot and UTF-8 bytes are accepted; separators, the two dot names
    // and control characters, 0x7F among them, are not. The name with a zero byte needs its length
    // of 3 given, or the string would end after the first letter. 256 characters is one more than
    // the 255 bytes Linux file systems usually allow.
    const struct {
        std::string name;
        bool taken;
    } names[] = {
        {"case.json", true},
        {"My case (2).json", true},
        {".hidden.json", true},
        {"caf\xC3\xA9.json", true},
        {"..", false},
        {".", false},
        {"", false},
        {"../case.json", false},
        {"/etc/passwd", false},
        {"a/b.json", false},
        {"a\nb", false},
        {std::string("a\0b", 3), false},
        {"a\x7F", false},
        {std::string(256, 'a'), false},
    };
    // An empty problem text means that the name is accepted.
    for (const auto& [name, taken] : names) EXPECT_EQ(web::fileNameProblem(name).empty(), taken) << name;
}

TEST(CaseFolderRead, AFileLargerThanTheLimitIsRefused) {
    TempDir dir;
    // One byte over the limit and exactly the limit: the largest size allowed must still be read.
    // Blanks will do, because read hands back the bytes without parsing them as a case.
    dir.put("big.json", std::string(web::kLargestCaseBytes + 1, ' '));
    dir.put("fits.json", std::string(web::kLargestCaseBytes, ' '));
    const web::CaseFolder folder(dir.path().string());
    std::string contents, problem;
    EXPECT_EQ(folder.read("big.json", web::kLargestCaseBytes, contents, problem), web::FolderAnswer::Refused);
    // The limit is 65536 bytes, so the larger file has 65536 + 1 = 65537, and the message gives
    // both numbers.
    EXPECT_EQ(problem, "is 65537 bytes long; at most 65536 are read");
    EXPECT_EQ(folder.read("fits.json", web::kLargestCaseBytes, contents, problem), web::FolderAnswer::Done);
    EXPECT_EQ(contents.size(), web::kLargestCaseBytes);
}

}  // namespace
}  // namespace radon
