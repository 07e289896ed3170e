// Another running instance for the temporary-file tests:
//   stelvane_tempfile_helper <folder> <stem> <count>
// makes <count> temporary files, prints each name and "ready", then waits for
// a line on stdin: "quit" ends normally (files and list removed), "crash"
// ends at once without any clean-up, as a killed program would.

#include "CTempFile.h"
#include "CTempFileRegister.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstring>
#include <memory>
#include <unistd.h>
#include <vector>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 4)
        return 2;
    CTempFileRegister files(QString::fromLocal8Bit(argv[1]), QStringLiteral("stelvane"));
    std::vector<std::unique_ptr<CTempFile>> made;
    for (int i = 0; i < std::atoi(argv[3]); ++i) {
        made.push_back(std::make_unique<CTempFile>(files, QString::fromLocal8Bit(argv[2]),
                                                   QStringLiteral(".htm")));
        std::printf("%s\n", made.back()->name().toLocal8Bit().constData());
    }
    std::printf("list %s\nready\n", files.listFileName().toLocal8Bit().constData());
    std::fflush(stdout);
    char line[64] = {};
    if (!std::fgets(line, sizeof line, stdin) || std::strncmp(line, "crash", 5) == 0)
        _exit(3);
    return 0;
}
