# The windows beyond the main window reach it only through the practice host: nothing in these
# folders includes src/app (whose main window and globals they must not read).
# Run as: cmake -DSOURCE_DIR=<repository> -P CheckLayers.cmake
set(folders platform practice material speech conditions export review copy sending)
set(faults "")
foreach(folder ${folders})
  file(GLOB_RECURSE sources "${SOURCE_DIR}/src/${folder}/*.h" "${SOURCE_DIR}/src/${folder}/*.cpp")
  foreach(source ${sources})
    file(STRINGS "${source}" includes REGEX "^#include \"app/")
    if(includes)
      file(RELATIVE_PATH name "${SOURCE_DIR}" "${source}")
      string(APPEND faults "\n  ${name}: ${includes}")
    endif()
  endforeach()
endforeach()
if(faults)
  message(FATAL_ERROR "Include src/app only from src/app; take a PracticeHost instead:${faults}")
endif()
