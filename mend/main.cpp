// TallexMend: the data file maintenance program (its runs come with the maintenance work).
#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    return 0;
}
