/*
 * Runs both variants through the one template cpt::write_cpt_file, which gets the same file, job,
 * pool and console; only the assembler type differs.
 */
#include "output/write_tsv.h"

#include "output/cpt_file_writer.h"
#include "output/cpt_line_buffer.h"
#include "output/cpt_record_writer.h"

namespace icecomp {

void write_tsv1(out_file& file, const cpt_job& job, worker_pool& pool, console& con) {
  cpt::write_cpt_file<cpt::line_buffer_assembler>(file, job, pool, con);
}

void write_tsv2(out_file& file, const cpt_job& job, worker_pool& pool, console& con) {
  cpt::write_cpt_file<cpt::record_assembler>(file, job, pool, con);
}

}  // namespace icecomp
