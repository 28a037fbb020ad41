# Writes the manual page of the program from its --help text: the usage as the synopsis,
# the rest as it is printed. Run as cmake -DPROGRAM=... -DVERSION=... -DOUTPUT=... -P.
execute_process(COMMAND ${PROGRAM} --help OUTPUT_VARIABLE help RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} --help failed: ${status}")
endif()
# roff: a backslash is \e; a line that begins with a dot or an apostrophe is a request.
string(REPLACE "\\" "\\e" help "${help}")
string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" help "${help}")
string(FIND "${help}" "\nusage:" usage_start)
string(SUBSTRING "${help}" 0 ${usage_start} description)
string(SUBSTRING "${help}" ${usage_start} -1 rest)
string(REGEX REPLACE "\n" " " description "${description}")
file(WRITE ${OUTPUT}
".TH ORBIGON 1 \"\" \"orbigon ${VERSION}\" \"User Commands\"\n"
".SH NAME\n"
"orbigon \\- satellite orbits over a wire-frame Earth\n"
".SH DESCRIPTION\n"
"${description}\n"
".SH USAGE AND OPTIONS\n"
".nf\n"
"${rest}"
".fi\n")
