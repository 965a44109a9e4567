#pragma once
// A private X server (Xvfb) for tests that open windows, stopped when its owner goes.

#include <csignal>
#include <cstdlib>
#include <string>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace NerraTest
{
    // The Xvfb on PATH, or empty.
    inline std::string FindXvfb()
    {
        const char* path = std::getenv("PATH");
        const std::string dirs = path ? path : "/usr/bin:/bin";
        size_t start = 0;
        while (start <= dirs.size())
        {
            const size_t end = dirs.find(':', start);
            const std::string dir = dirs.substr(start, end == std::string::npos ? std::string::npos : end - start);
            const std::string candidate = (dir.empty() ? "." : dir) + "/Xvfb";
            if (access(candidate.c_str(), X_OK) == 0)
                return candidate;
            if (end == std::string::npos)
                break;
            start = end + 1;
        }
        return std::string();
    }

    // Whether a test without an X server fails rather than skips: on CI it must run.
    inline bool DisplayRequired()
    {
        const char* ci = std::getenv("CI");
        return ci != nullptr && std::string(ci) == "true";
    }

    class VirtualDisplay
    {
    public:
        // Starts the server with one screen of the geometry ("320x480x24"); false when it did not come up.
        bool Start(const std::string& program, const std::string& geometry)
        {
            int number = 90 + static_cast<int>(getpid() % 400);
            while (Exists("/tmp/.X11-unix/X" + std::to_string(number)) || Exists("/tmp/.X" + std::to_string(number) + "-lock"))
                ++number;
            m_Name = ":" + std::to_string(number);
            m_Pid = fork();
            if (m_Pid == 0)
            {
                // The server goes with the test, also when the test dies.
                prctl(PR_SET_PDEATHSIG, SIGTERM);
                execl(program.c_str(), program.c_str(), m_Name.c_str(), "-screen", "0", geometry.c_str(), "-nolisten",
                    "tcp", static_cast<char*>(nullptr));
                _exit(127);
            }
            if (m_Pid < 0)
                return false;
            const std::string socket = "/tmp/.X11-unix/X" + std::to_string(number);
            for (int i = 0; i < 400 && !Exists(socket); ++i)
            {
                int status = 0;
                if (waitpid(m_Pid, &status, WNOHANG) == m_Pid)
                {
                    m_Pid = -1;
                    return false;
                }
                usleep(25000);
            }
            return Exists(socket);
        }

        ~VirtualDisplay()
        {
            if (m_Pid > 0)
            {
                kill(m_Pid, SIGTERM);
                int status = 0;
                waitpid(m_Pid, &status, 0);
            }
        }

        // The display name for DISPLAY (":93").
        const std::string& Name() const { return m_Name; }

    private:
        static bool Exists(const std::string& path)
        {
            struct stat info;
            return stat(path.c_str(), &info) == 0;
        }

        pid_t m_Pid = -1;
        std::string m_Name;
    };
}
