#include <cstdio>

int main(int argc, char** argv)
{
    std::fprintf(stderr, "Usage : %s <option> <movie script> <.star dataset>\n", argc > 0 ? argv[0] : "kelvanor");
    return 1;
}
