#pragma once
// A fresh folder for one test (or one run of the binary), removed with
// everything in it when the owner goes away: also when the test failed an
// ASSERT half-way or took the folder's permissions away. The name is unique
// (mkdtemp), so suites running side by side under `ctest -j` never share one.

#include <stdlib.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>
#include <utility>

namespace pellix::testing {

class TempDir {
public:
    explicit TempDir(const std::string& prefix = "pellix-test") {
        std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
        if (::mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("cannot make a temporary folder from " + pattern);
        path = pattern;
    }
    ~TempDir() { Remove(); }
    TempDir(TempDir&& other) noexcept : path(std::exchange(other.path, {})) {}
    TempDir& operator=(TempDir&& other) noexcept {
        if (this != &other) {
            Remove();
            path = std::exchange(other.path, {});
        }
        return *this;
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    operator const std::filesystem::path&() const { return path; }
    std::string string() const { return path.string(); }
    friend std::filesystem::path operator/(const TempDir& dir, const std::filesystem::path& name) {
        return dir.path / name;
    }

    std::filesystem::path path;

private:
    void Remove() {
        if (path.empty()) return;
        std::error_code ec;
        // A test may have made the folder (or something in it) unwritable;
        // each folder is opened up before it is walked into.
        std::filesystem::permissions(path, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ec);
        for (auto it = std::filesystem::recursive_directory_iterator(path, ec);
             !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
            if (!it->is_symlink(ec) && it->is_directory(ec))
                std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                             std::filesystem::perm_options::add, ec);
        ec.clear();
        std::filesystem::remove_all(path, ec);
    }
};

}  // namespace pellix::testing
