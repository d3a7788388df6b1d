// TallexHost: the stand-in for the product's main program (see host_app.h).
#include "host/host_app.h"

int main(int argc, char** argv)
{
    return host::runHost(argc, argv);
}
