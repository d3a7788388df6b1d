// A second process that keeps one connection to a data file open, as the host does, and reads
// through it on request:
//   mend_test_peer <file>   prints "ready"; then for each line of SQL on stdin prints the first
//                           column of the first row, or "error <description>".
#include "platform/core/error.h"
#include "platform/data/connection.h"
#include <iostream>
#include <string>

int main(int argc, char** argv)
{
    if (argc < 2) return 2;
    try {
        auto cnn = platform::Connection::open(QString::fromLocal8Bit(argv[1]));
        std::cout << "ready" << std::endl;
        std::string line;
        while (std::getline(std::cin, line)) {
            try {
                std::cout << cnn->scalar(QString::fromStdString(line)).text().toStdString() << std::endl;
            } catch (const platform::Error& e) {
                std::cout << "error " << e.description().toStdString() << std::endl;
            }
        }
    } catch (const platform::Error& e) {
        std::cout << "error " << e.description().toStdString() << std::endl;
    }
    return 0;
}
