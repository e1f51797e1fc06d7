// The application's own start, with the first-paint probe compiled in.
#include "app/Startup.h"

int main(int argc, char **argv)
{
    return runVellora(argc, argv);
}
