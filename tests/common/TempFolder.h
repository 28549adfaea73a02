/*
 * Makes a unique folder with mkdtemp, which replaces the six X's in place; operator/ joins a file
 * name onto its path.
 */
#pragma once
// A fresh folder under /tmp, removed with its files when the test ends.

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

class TTempFolder {
public:
    TTempFolder() {
        std::string tmpl = "/tmp/hk-test-XXXXXX";
        if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
        FPath = tmpl;
    }
    ~TTempFolder() {
        std::error_code ec;
        // The error-code form keeps a failed removal from throwing out of the destructor.
        std::filesystem::remove_all(FPath, ec);
    }
    TTempFolder(const TTempFolder&) = delete;
    TTempFolder& operator=(const TTempFolder&) = delete;
    std::string operator/(const std::string& name) const { return FPath + "/" + name; }
    const std::string& Path() const { return FPath; }

private:
    std::string FPath;
};
