/*
 * Hands the process's arguments to quarnetMain and returns its result.
 */
#include "main.h"

int main(int argc, char** argv)
{
    return quarnetMain(argc, argv);
}
