// Prints each parameter that has an LV2 unit as "ID unit", one a line, for the build step
// that writes the units into the LV2 bundle's description (cmake/OrvelLv2ScalePoints.cmake).
#include "processor/ParameterTable.h"

#include <cstdio>

int main()
{
    for (const auto& parameter : quillfern::parameterTable)
        if (*parameter.lv2Unit != '\0')
            std::printf ("%s %s\n", parameter.id, parameter.lv2Unit);

    return 0;
}
