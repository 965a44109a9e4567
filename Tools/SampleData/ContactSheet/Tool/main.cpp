// nerra-contactsheet <game run folder> <route list> <route>...: writes <game run folder>/index.html, the contact
// sheet of the named routes' runs (each in <game run folder>/<route>), in the order named.
#include "Tools/SampleData/ContactSheet/ContactSheet.h"

#include <cstdio>
#include <fstream>
#include <sstream>

int main(int argc, char** argv)
{
    // A call without route names is accepted and writes a page with no sections. Status 2 stands
    // for bad arguments or an unreadable list, 1 for a page that could not be written.
    if (argc < 3)
    {
        std::fprintf(stderr, "usage: nerra-contactsheet <game run folder> <route list> <route>...\n");
        return 2;
    }
    const std::string folder = argv[1];
    std::ifstream listFile(argv[2]);
    if (!listFile)
    {
        std::fprintf(stderr, "nerra-contactsheet: cannot read the route list %s\n", argv[2]);
        return 2;
    }
    std::ostringstream listText;
    listText << listFile.rdbuf();
    std::vector<ContactSheet::RouteEntry> routes;
    std::string error;
    // The list is parsed in full before the page is opened, so a faulty list leaves an earlier
    // page untouched.
    if (!ContactSheet::ReadRouteList(listText.str(), routes, error))
    {
        std::fprintf(stderr, "nerra-contactsheet: %s: %s\n", argv[2], error.c_str());
        return 2;
    }
    std::vector<ContactSheet::RouteRun> runs;
    for (int i = 3; i < argc; ++i)
    {
        // A route the list does not hold is still read, with an empty description.
        std::string description;
        for (const ContactSheet::RouteEntry& route : routes)
            if (route.name == argv[i])
                description = route.description;
        runs.push_back(ContactSheet::ReadRouteRun(folder + "/" + argv[i], argv[i], description));
    }
    const std::string page = folder + "/index.html";
    std::ofstream out(page, std::ios::binary);
    ContactSheet::WriteContactSheet(out, runs);
    // Closing flushes the buffer, and a failed flush shows in the stream's state, so the test has
    // to come after it.
    out.close();
    if (!out)
    {
        std::fprintf(stderr, "nerra-contactsheet: cannot write %s\n", page.c_str());
        return 1;
    }
    return 0;
}
