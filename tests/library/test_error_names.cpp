// Tests of skr_error_code_name: a name for every error code the header defines, as it spells it,
// and none for a value that is no code.
#include <gtest/gtest.h>

#include <algorithm> // Required for: std::max()
#include <cstdlib>   // Required for: std::getenv()
#include <fstream>   // Required for: std::ifstream
#include <iterator>  // Required for: std::istreambuf_iterator
#include <regex>     // Required for: std::regex
#include <string>    // Required for: std::string

#include "skerrow/common.h"

namespace {

std::string source_file(const std::string &name) {
    const char *dir = std::getenv("SKERROW_SOURCE_DIR");
    return std::string(dir != nullptr ? dir : ".") + "/" + name;
}

TEST(ErrorCodeName, NamesEveryCodeTheHeaderDefines) {
    // The codes as common.h spells them: "SKR_OK = 0," and "SKR_ERR_... = n".
    std::ifstream in(source_file("include/skerrow/common.h"));
    const std::string header((std::istreambuf_iterator<char>(in)),
                             std::istreambuf_iterator<char>());
    const std::regex code(R"(\b(SKR_(?:OK|ERR_[A-Z_]+)) = ([0-9]+))");
    int codes = 0;
    int highest = 0;
    for (auto m = std::sregex_iterator(header.begin(), header.end(), code);
         m != std::sregex_iterator(); ++m) {
        const int value = std::stoi((*m)[2]);
        const char *name = skr_error_code_name(value);
        ASSERT_NE(name, nullptr) << (*m)[1] << " has no name";
        EXPECT_EQ(std::string(name), (*m)[1].str());
        highest = std::max(highest, value);
        codes++;
    }
    EXPECT_GE(codes, 7);
    for (const int value : {-1, highest + 1, 1 << 30}) {
        EXPECT_EQ(skr_error_code_name(value), nullptr) << value << " is no code";
    }
}

} // namespace
