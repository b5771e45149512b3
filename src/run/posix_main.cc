// The entry of the Linux executable: the command text is the arguments after the program's name.

#include "run/conversion.h"

int main(int argc, char** argv) {
  run::StartUp();
  run::RunConversion(run::CommandText(argc - 1, argv + 1));
}
