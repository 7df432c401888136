// chromatoscribe-convert [OPTIONS] IN OUT: the program's pictures, patterns,
// blocks and fonts to PNG, and PNG to pictures.

#include <iostream>
#include <string>
#include <vector>

#include "convert/converter.h"

int main(int argc, char** argv) {
    return convert::run_converter(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr);
}
