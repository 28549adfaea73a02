/*
 * Finds the folder of the running executable from the /proc/self/exe link, and looks for an
 * executable helper tool there or in ../libexec/harkon3.
 */
#include "vec/ExecutableFolder.h"

#include <unistd.h>

std::string ExecutableFolder() {
    std::string self(4096, '\0');
    const ssize_t len = ::readlink("/proc/self/exe", self.data(), self.size() - 1);
    if (len <= 0) return {};
    self.resize(std::size_t(len));
    return self.substr(0, self.rfind('/'));
}

std::string FindProgramTool(const std::string& name) {
    const std::string dir = ExecutableFolder();
    if (dir.empty()) return {};
    // The first match wins: the build folder comes before the installed location.
    for (const std::string& path : {dir + "/" + name, dir + "/../libexec/harkon3/" + name})
        if (::access(path.c_str(), X_OK) == 0) return path;
    return {};
}
