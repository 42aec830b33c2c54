#pragma once
// A fresh folder for one test, removed with everything in it afterwards, even
// when the test took its permissions away.

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace engine::test_support {

struct TempDir {
    std::filesystem::path path;
    explicit TempDir(const std::string& prefix = "pellix-test") {
        std::string tmpl = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
        path = ::mkdtemp(tmpl.data());
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::permissions(path, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ec);
        std::filesystem::remove_all(path, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    std::string str() const { return path.string(); }
};

}  // namespace engine::test_support
