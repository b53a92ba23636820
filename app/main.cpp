// The desktop program.
#include "CPaneloraApp.h"

int main(int argc, char** argv)
{
    return CPaneloraApp::run(argc, argv);
}
