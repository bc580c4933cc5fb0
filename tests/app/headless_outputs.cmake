# Checks the files that the successful command-line forms wrote.
function(check_segment file min_points)
  execute_process(COMMAND ${TESTDATA} check-seg ${file} ${min_points}
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${file}: ${out}${err} (expected at least ${min_points} points)")
  endif()
endfunction()

function(check_png file)
  if(NOT EXISTS ${file})
    message(FATAL_ERROR "${file} was not written")
  endif()
  file(READ ${file} signature LIMIT 8 HEX)
  if(NOT signature STREQUAL "89504e470d0a1a0a")
    message(FATAL_ERROR "${file} is not a PNG file")
  endif()
endfunction()

# A GPX 1.1 file of Pathweave's with at least `min_points` track points.
function(check_gpx file min_points)
  if(NOT EXISTS ${file})
    message(FATAL_ERROR "${file} was not written")
  endif()
  file(READ ${file} text)
  if(NOT text MATCHES "^<\\?xml version=\"1\\.0\" encoding=\"UTF-8\"\\?>\n<gpx version=\"1\\.1\" creator=\"Pathweave [0-9]")
    message(FATAL_ERROR "${file} does not start as a GPX 1.1 file of Pathweave's")
  endif()
  string(REGEX MATCHALL "<trkpt lat=\"-?[0-9]+\\.[0-9]+\" lon=\"-?[0-9]+\\.[0-9]+\">" points "${text}")
  list(LENGTH points count)
  if(count LESS min_points)
    message(FATAL_ERROR "${file}: ${count} points, expected at least ${min_points}")
  endif()
endfunction()

check_segment(${WORK}/out/merged.seg 300)
check_gpx(${WORK}/out/merged.gpx 300)
check_gpx(${WORK}/out/track.GPX 300)
check_segment(${WORK}/out/track.seg 300)
check_segment(${WORK}/out/track_merging.seg 300)
# Written as the window would save it, though one secondary track was missing.
check_segment(${WORK}/out/partial.seg 300)
# One thread in today's order writes the very same file as the pool.
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${WORK}/out/merged.seg
                        ${WORK}/out/merged_one_job.seg RESULT_VARIABLE differs)
if(NOT differs EQUAL 0)
  message(FATAL_ERROR "merged.seg and merged_one_job.seg differ")
endif()
check_png(${WORK}/out/mode0.png)
check_png(${WORK}/out/mode5.png)
foreach(never none.seg none.png none.gpx)
  if(EXISTS ${WORK}/out/${never})
    message(FATAL_ERROR "${never} was written by a failing form")
  endif()
endforeach()

# The merged recordings of --merge, and the CSV reports (a header, one row per
# recording, the merged row).
check_segment(${WORK}/out/merge.seg 300)
foreach(csv report.csv merge.csv)
  file(STRINGS ${WORK}/out/${csv} lines)
  list(LENGTH lines count)
  list(GET lines 0 header)
  if(NOT header STREQUAL "kind,name,points,length_m,matched_share,median_m,p95_m,spread_median_m,spread_p95_m" OR NOT count EQUAL 5)
    message(FATAL_ERROR "${csv}: unexpected report:\n${lines}")
  endif()
endforeach()

# A held save filter wrote nothing; an allowed one wrote its file.
if(EXISTS ${WORK}/out/held.seg)
  message(FATAL_ERROR "a held save filter wrote ${WORK}/out/held.seg")
endif()
check_segment(${WORK}/out/allowed.seg 300)

# --save-project writes a project read from the same folder byte for byte,
# a filter in two places once and back-referenced.
foreach(name good shared)
  file(READ ${WORK}/${name}.gpr original HEX)
  file(READ ${WORK}/${name}_copy.gpr copy HEX)
  if(NOT original STREQUAL copy)
    message(FATAL_ERROR "--save-project changed ${name}.gpr")
  endif()
endforeach()
file(READ ${WORK}/shared.gpr shared HEX)
string(HEX "ConfRemoveNearFilter" tag)
string(REGEX MATCHALL "${tag}" tags "${shared}")
list(LENGTH tags count)
if(NOT count EQUAL 1)
  message(FATAL_ERROR "shared.gpr names its shared filter's class ${count} times")
endif()

# The block --merge built, saved as a project: it holds the two new classes
# and gives the same merged track again.
execute_process(COMMAND ${PATHWEAVE} --export-merged=${WORK}/out/merged_block.seg --block=1
                        ${WORK}/out/merged_block.gpr
  RESULT_VARIABLE rc ERROR_VARIABLE err)
file(READ ${WORK}/out/merge_again.seg direct HEX)
file(READ ${WORK}/out/merged_block.seg again HEX)
if(NOT rc EQUAL 0 OR NOT direct STREQUAL again)
  message(FATAL_ERROR "the project saved by --merge does not give its merged track again: ${err}")
endif()
