// Every shader body compiles both as desktop GLSL 3.30 and as the phones' GLSL ES 3.00, checked
// with the reference compiler (glslangValidator, from glslang-tools) so that a desktop-only
// construct cannot slip in unnoticed.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/render/shaders.h"

namespace {

namespace fs = std::filesystem;

struct Compiled {
    int status;
    std::string output;
};

Compiled Compile(const fs::path& file) {
    const fs::path log = file.string() + ".log";
    const std::string cmd =
        "glslangValidator '" + file.string() + "' > '" + log.string() + "' 2>&1";
    const int status = std::system(cmd.c_str());
    std::ifstream in(log);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return {status, text};
}

TEST(ShaderDialects, EveryShaderCompilesForDesktopAndForPhones) {
    ASSERT_EQ(std::system("command -v glslangValidator > /dev/null"), 0)
        << "glslangValidator is missing: install glslang-tools (scripts/deps.sh does)";
    const fs::path dir =
        fs::temp_directory_path() / ("mergefront-shaders-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    struct Dialect {
        const char* name;
        const char* header;
    };
    const Dialect dialects[] = {{"desktop", engine::shaders::kDesktopHeader},
                                {"es", engine::shaders::kEsHeader}};
    for (const Dialect& d : dialects)
        for (const auto& s : engine::shaders::kAll) {
            SCOPED_TRACE(std::string(d.name) + " " + s.name);
            // The stage comes from the extension: name.<dialect>.vert / .frag
            std::string stem(s.name);
            const std::string ext = stem.substr(stem.rfind('.'));
            const fs::path file = dir / (stem.substr(0, stem.rfind('.')) + "." + d.name + ext);
            std::ofstream(file) << d.header << s.body << "\n";
            const Compiled c = Compile(file);
            EXPECT_EQ(c.status, 0) << c.output;
        }
    fs::remove_all(dir);
}

// The check itself must be able to fail: a desktop-only construct is refused as ES.
TEST(ShaderDialects, TheCheckRejectsDesktopOnlyCode) {
    const fs::path file =
        fs::temp_directory_path() / ("mergefront-bad-" + std::to_string(::getpid()) + ".frag");
    std::ofstream(file) << engine::shaders::kEsHeader
                        << "out vec4 o;\nvoid main() { o = vec4(gl_FragCoord.xy, 0.0, 1.0) * "
                           "double(1.0); }\n";
    EXPECT_NE(Compile(file).status, 0);
    fs::remove(file);
}

}  // namespace
