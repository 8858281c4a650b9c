// docs/hosting.md against the installed headers: a header a host can include
// but the guide does not name, or one it names that is not installed, is a
// newcomer's dead end.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

namespace {

std::string HostingDoc() {
    std::ifstream in(std::string(ZELVANS_SOURCE_DIR) + "/docs/hosting.md");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// "zelvans/world.h" and the like, for every header the install copies.
std::set<std::string> InstalledHeaders() {
    std::set<std::string> headers;
    const std::string root = ZELVANS_SOURCE_DIR;
    for (const char* folder : {"/engine/include/zelvans", "/renderer_gl/include/zelvaner"}) {
        for (const auto& entry : std::filesystem::directory_iterator(root + folder)) {
            const std::filesystem::path& path = entry.path();
            headers.insert(path.parent_path().filename().string() + "/" + path.filename().string());
        }
    }
    return headers;
}

TEST(HostingDoc, NamesEveryInstalledHeaderAndNoOther) {
    const std::string doc = HostingDoc();
    ASSERT_FALSE(doc.empty());
    const std::set<std::string> installed = InstalledHeaders();
    ASSERT_GT(installed.size(), 10u);
    for (const std::string& header : installed)
        EXPECT_NE(doc.find("<" + header + ">"), std::string::npos) << header;
    for (std::size_t at = doc.find("<zelva"); at != std::string::npos; at = doc.find("<zelva", at + 1)) {
        const std::size_t end = doc.find('>', at);
        ASSERT_NE(end, std::string::npos);
        EXPECT_EQ(installed.count(doc.substr(at + 1, end - at - 1)), 1u) << doc.substr(at, end - at + 1);
    }
}

}  // namespace
