# Compresses a file the way Debian's policy asks for: best compression, and neither the file's
# name nor a time stamp in the header, so that rebuilding gives the same bytes.
#   cmake -DINPUT=file -DOUTPUT=file.gz -P gzip.cmake
execute_process(COMMAND gzip -9nc "${INPUT}" OUTPUT_FILE "${OUTPUT}" RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  file(REMOVE "${OUTPUT}")
  message(FATAL_ERROR "gzip ${INPUT}: ${status}")
endif()
